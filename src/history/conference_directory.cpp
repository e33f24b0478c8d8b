// Finding a run's conferences: the run's own conferences go into a small open-addressing
// table (names as views of the record, nothing copied), the conferences table is read once
// and each of its rows looked up there; only what is missing is written.
#include "history/conference_directory.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/fixed_field.h"
#include "history/conference_keys.h"

namespace marfin::history {

namespace {

// A conference of the run: what identifies it, its messages, and its id once found.
struct Wanted {
    std::int64_t number = 0;
    std::int64_t network_id = 0;
    std::string_view name;
    std::int64_t messages = 0;
    std::int64_t id = 0;
};

// By number and network only: a number has one name but where a conference was renamed,
// and the names are compared anyway.
std::uint64_t HashOf(std::int64_t number, std::int64_t network_id) {
    std::uint64_t hash = static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15u;
    hash ^= static_cast<std::uint64_t>(network_id) * 0xC2B2AE3D27D4EB4Fu;
    return hash ^ (hash >> 29);
}

// The run's conferences by number, network and name.
class WantedTable {
public:
    explicit WantedTable(std::size_t count) {
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        slots_.assign(size, kEmpty);
        entries_.reserve(count);
    }

    // The entry for the conference, added when it is new.
    Wanted& Find(std::int64_t number, std::int64_t network_id, std::string_view name) {
        std::size_t slot = SlotOf(number, network_id, name);
        if (slots_[slot] == kEmpty) {
            slots_[slot] = entries_.size();
            entries_.push_back({number, network_id, name, 0, 0});
        }
        return entries_[slots_[slot]];
    }

    // The entry, or nothing when the run does not have the conference.
    Wanted* Lookup(std::int64_t number, std::int64_t network_id, std::string_view name) {
        std::size_t slot = SlotOf(number, network_id, name);
        return slots_[slot] == kEmpty ? nullptr : &entries_[slots_[slot]];
    }

    std::vector<Wanted>& Entries() { return entries_; }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

    std::size_t SlotOf(std::int64_t number, std::int64_t network_id, std::string_view name) const {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = HashOf(number, network_id) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == kEmpty) return slot;
            const Wanted& w = entries_[slots_[slot]];
            if (w.number == number && w.network_id == network_id && w.name == name) return slot;
        }
    }

    std::vector<std::size_t> slots_;
    std::vector<Wanted> entries_;
};

}  // namespace

std::int64_t LargestConferenceId(Database& database) {
    Statement select(database, "SELECT coalesce(max(conference_id), 0) FROM conferences");
    return select.Step() ? select.Int(0) : 0;
}

ConferenceDirectory::ConferenceDirectory(Database& database) : database_(database) {
    Statement networks(database, "SELECT network_id, name FROM networks");
    while (networks.Step()) networks_.emplace(networks.Text(1), networks.Int(0));
}

std::int64_t ConferenceDirectory::Network(const std::string& name) {
    if (auto known = networks_.find(name); known != networks_.end()) return known->second;
    Statement add(database_, "INSERT INTO networks (name) VALUES (?1)");
    add.Bind(1, name).Run();
    std::int64_t id = database_.LastInsertId();
    networks_.emplace(name, id);
    return id;
}

namespace {

// Conferences met for the first time, added with the ids after the largest, many to a
// statement; the copy of the keys, which an insert would remove, is removed first (the
// recording writes it again) so that its trigger has nothing to do.
void AddConferences(Database& database, const std::vector<Wanted*>& missing, const std::string& day,
                    ConferenceKeys& keys) {
    database.Execute("DELETE FROM conference_keys");
    std::int64_t id = LargestConferenceId(database);
    constexpr std::size_t kRows = 200;
    for (std::size_t at = 0; at < missing.size(); at += kRows) {
        std::size_t rows = std::min(kRows, missing.size() - at);
        std::string sql =
            "INSERT INTO conferences (conference_id, number, name, network_id, first_mail) VALUES ";
        for (std::size_t row = 0; row < rows; ++row) sql += row ? ",(?,?,?,?,?)" : "(?,?,?,?,?)";
        Statement add(database, sql);
        for (std::size_t row = 0; row < rows; ++row) {
            Wanted& w = *missing[at + row];
            w.id = ++id;
            int first = 5 * static_cast<int>(row);
            add.Bind(first + 1, w.id).Bind(first + 2, w.number).Bind(first + 3, w.name);
            add.Bind(first + 4, w.network_id).Bind(first + 5, day);
            keys.Add(w.id, w.number, w.network_id, w.name);
        }
        add.Run();
    }
}

}  // namespace

ConferenceFigures ConferenceDirectory::FiguresOf(const RunRecord& run, const std::string& day,
                                                 bool earlier) {
    WantedTable wanted(run.conferences.size());
    const std::string* network = nullptr;  // a run's conferences come network by network
    std::int64_t network_id = 0;
    for (const ConferenceMessages& c : run.conferences) {
        if (c.messages <= 0) continue;
        if (network == nullptr || c.network != *network) {
            network = &c.network;
            network_id = Network(c.network);
        }
        wanted.Find(c.number, network_id, TrimTrailingBlanks(c.name)).messages += c.messages;
    }
    if (wanted.Entries().empty()) return {};

    ConferenceKeys keys = ConferenceKeys::Read(database_);
    for (const ConferenceKey& key : keys.All()) {
        Wanted* w = wanted.Lookup(key.number, key.network_id, key.name);
        if (w != nullptr) w->id = key.id;
    }
    std::vector<Wanted*> missing;
    ConferenceFigures figures;
    figures.reserve(wanted.Entries().size());
    for (Wanted& w : wanted.Entries()) {
        if (w.id == 0) missing.push_back(&w);
    }
    if (!missing.empty()) AddConferences(database_, missing, day, keys);
    for (const Wanted& w : wanted.Entries()) figures.push_back({w.id, w.messages});
    if (!missing.empty() || keys.FromTable()) keys.Write(database_);
    auto by_id = [](const auto& a, const auto& b) { return a.id < b.id; };
    if (!std::is_sorted(figures.begin(), figures.end(), by_id)) {
        std::sort(figures.begin(), figures.end(), by_id);
    }

    if (earlier) {
        // The conferences of this run whose first mail the history has on a later day.
        Statement later(database_, "SELECT conference_id FROM conferences WHERE first_mail > ?1");
        Statement move(database_,
                       "UPDATE conferences SET first_mail = ?2 WHERE conference_id = ?1");
        later.Bind(1, day);
        std::vector<std::int64_t> ids;
        while (later.Step()) ids.push_back(later.Int(0));
        for (std::int64_t id : ids) {
            auto in_run = std::lower_bound(figures.begin(), figures.end(), id,
                                           [](const auto& f, std::int64_t i) { return f.id < i; });
            if (in_run != figures.end() && in_run->id == id) move.Bind(1, id).Bind(2, day).Run();
        }
    }
    return figures;
}

}  // namespace marfin::history
