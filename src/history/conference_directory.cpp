// Finding a run's conferences: the run's own keys go into a hash table (names as views of
// the record, nothing copied), the conferences table is read once and each of its rows
// looked up there; only what is missing is written.
#include "history/conference_directory.h"

#include "history/row_batch.h"

namespace marfin::history {

namespace {

struct KeyHash {
    std::size_t operator()(const ConferenceKey& key) const {
        std::size_t hash = std::hash<std::string_view>()(key.name);
        hash ^= static_cast<std::size_t>(key.number) * 0x9E3779B97F4A7C15u;
        return hash ^ (static_cast<std::size_t>(key.network_id) * 0xC2B2AE3D27D4EB4Fu);
    }
};

}  // namespace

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

std::vector<std::int64_t> ConferenceDirectory::Conferences(const std::vector<ConferenceKey>& keys) {
    std::unordered_map<ConferenceKey, std::int64_t, KeyHash> ids;
    ids.reserve(keys.size());
    for (const ConferenceKey& key : keys) ids.emplace(key, 0);
    if (!ids.empty()) {
        Statement table(database_,
                        "SELECT conference_id, number, network_id, name FROM conferences");
        while (table.Step()) {
            auto known = ids.find({table.Int(1), table.Int(2), table.TextView(3)});
            if (known != ids.end()) known->second = table.Int(0);
        }
    }
    Statement largest(database_, "SELECT coalesce(max(conference_id), 0) FROM conferences");
    std::int64_t id = largest.Step() ? largest.Int(0) : 0;
    RowBatch add(database_,
                 "INSERT INTO conferences (conference_id, number, name, network_id) VALUES", 4);
    std::vector<std::int64_t> found;
    found.reserve(keys.size());
    for (const ConferenceKey& key : keys) {
        std::int64_t& known = ids.at(key);
        if (known == 0) {
            known = ++id;
            add << known << key.number << key.name << key.network_id;
        }
        found.push_back(known);
    }
    add.Flush();
    return found;
}

}  // namespace marfin::history
