// The mail no box showed in a window, by cause: summed and dated by SQL from the window's
// runs, each cause with the conferences it is about (the tally records of a tally file no
// box shows, the conferences that share a name) and, for a name of the import log, the
// conferences whose names it differs from only in letter case or past the 25 characters a
// tally record keeps, found in one reading of the conferences table.
#include <algorithm>
#include <map>
#include <set>

#include "common/bytes.h"
#include "common/cp437.h"
#include "history/database.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

namespace {

// Orders UTF-8 names as their code page 437 bytes.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return Cp437Less(a, b); }
};

// The part of each query after its columns: the rows of the window's runs.
constexpr char kInWindow[] = " JOIN runs r USING (run_id) WHERE r.stamp >= ?1 AND r.stamp < ?2 ";

// The tally record keeps this many characters of a conference's name.
constexpr std::size_t kTallyName = 25;

constexpr auto kMostFirst = [](const auto& a, const auto& b) { return a.messages > b.messages; };

// A cause's runs: their count and the first and latest stamp, from columns at..at+2.
Sightings SightingsOf(const Statement& row, int at) {
    return {static_cast<int>(row.Int(at)), row.Text(at + 1), row.Text(at + 2), 0};
}

// The window's runs after each cause's latest.
class RunsSince {
public:
    RunsSince(Database& database, const Days& window)
        : count_(database, "SELECT count(*) FROM runs WHERE stamp > ?1 AND stamp < ?2") {
        count_.Bind(2, To(window));
    }
    void Count(Sightings& seen) {
        count_.Reset();
        count_.Bind(1, seen.last_run);
        seen.runs_since = count_.Step() ? static_cast<int>(count_.Int(0)) : 0;
    }

private:
    Statement count_;
};

bool ByNumber(const ConferenceRef& a, const ConferenceRef& b) {
    if (a.number != b.number) return a.number < b.number;
    if (a.network != b.network) return Cp437Less(a.network, b.network);
    return Cp437Less(a.name, b.name);
}

std::vector<UnknownNameMail> UnknownNames(Database& database, const Days& window) {
    Statement names(database, std::string("SELECT u.name, sum(u.messages), count(*), min(r.stamp), "
                                          "max(r.stamp) FROM run_unknown_names u") +
                                  kInWindow + "GROUP BY u.name");
    BindSpan(names, window);
    std::map<std::string, UnknownNameMail, NameOrder> unknown;
    while (names.Step()) {
        unknown[names.Text(0)] = {names.Text(0), names.Int(1), SightingsOf(names, 2), {}};
    }
    std::vector<UnknownNameMail> listed;
    for (auto& entry : unknown) listed.push_back(std::move(entry.second));
    return listed;
}

std::vector<UnshownTallyMail> UnshownTallies(Database& database, const Days& window) {
    Statement tallies(database,
                      std::string("SELECT t.file, sum(t.messages), count(*), min(r.stamp), "
                                  "max(r.stamp) FROM run_unshown_tallies t") +
                          kInWindow + "GROUP BY t.file");
    BindSpan(tallies, window);
    std::map<std::string, UnshownTallyMail, NameOrder> files;
    while (tallies.Step()) {
        files[tallies.Text(0)] = {tallies.Text(0),         {}, tallies.Int(1),
                                  SightingsOf(tallies, 2), {}, {}};
    }
    Statement fields(database, std::string("SELECT DISTINCT f.file, f.field FROM "
                                           "run_unshown_fields f") +
                                   kInWindow);
    BindSpan(fields, window);
    std::map<std::string, std::set<std::string, NameOrder>, NameOrder> fields_of;
    while (fields.Step()) fields_of[fields.Text(0)].insert(fields.Text(1));
    // Each file's records summed over the window's runs, then named.
    Statement records(database,
                      std::string("SELECT s.file, c.number, c.name, n.name, s.messages FROM "
                                  "(SELECT u.file, u.conference_id, sum(u.messages) AS messages "
                                  " FROM run_unshown_conferences u") +
                          kInWindow +
                          "GROUP BY 1, 2) s "
                          "JOIN conferences c USING (conference_id) "
                          "JOIN networks n USING (network_id)");
    BindSpan(records, window);
    while (records.Step()) {
        auto file = files.find(records.Text(0));
        if (file == files.end()) continue;
        file->second.conferences.push_back(
            {{records.Int(1), records.Text(2), records.Text(3)}, records.Int(4)});
    }
    std::vector<UnshownTallyMail> listed;
    for (auto& [name, tally] : files) {
        const auto& texts = fields_of[name];
        tally.fields.assign(texts.begin(), texts.end());
        std::sort(tally.conferences.begin(), tally.conferences.end(),
                  [](const ConferenceMail& a, const ConferenceMail& b) {
                      return ByNumber(a.conference, b.conference);
                  });
        listed.push_back(std::move(tally));
    }
    return listed;
}

std::vector<SharedNameMail> SharedNames(Database& database, const Days& window) {
    Statement shared(database, std::string("SELECT s.name, s.network, sum(s.messages) FROM "
                                           "run_shared_names s") +
                                   kInWindow + "GROUP BY s.name, s.network");
    BindSpan(shared, window);
    std::map<std::string, std::map<std::string, std::int64_t, NameOrder>, NameOrder> by_name;
    while (shared.Step()) by_name[shared.Text(0)][shared.Text(1)] = shared.Int(2);
    Statement seen(database, std::string("SELECT s.name, count(DISTINCT s.run_id), min(r.stamp), "
                                         "max(r.stamp) FROM run_shared_names s") +
                                 kInWindow + "GROUP BY s.name");
    BindSpan(seen, window);
    std::map<std::string, Sightings> seen_of;
    while (seen.Step()) seen_of[seen.Text(0)] = SightingsOf(seen, 1);
    std::vector<SharedNameMail> listed;
    for (const auto& [name, networks] : by_name) {
        SharedNameMail entry{name, {}, 0, seen_of[name], {}};
        for (const auto& [network, messages] : networks) {
            entry.networks.push_back({network, messages});
            entry.messages = AddMessages(entry.messages, messages, database, "a shared name");
        }
        listed.push_back(std::move(entry));
    }
    return listed;
}

// The conferences a cause is about, from one reading of the conferences table: for each
// import log name, those whose names it differs from only in letter case or past the
// tally record's 25 characters; for each shared name, its conferences with mail in the
// window.
void FindConferences(Database& database, const Days& window, UnlistedMail& mail) {
    if (mail.unknown_names.empty() && mail.shared_names.empty()) return;
    // The import log's names by their letters in one case, whole and cut at 25.
    std::map<std::string, std::vector<std::size_t>> whole, cut;
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < mail.unknown_names.size(); ++i) {
        bytes.push_back(Cp437Bytes(mail.unknown_names[i].name));
        whole[AsciiUpper(bytes.back())].push_back(i);
        if (bytes.back().size() >= kTallyName)
            cut[AsciiUpper(bytes.back().substr(0, kTallyName))].push_back(i);
    }
    std::map<std::string, std::size_t> shared;
    for (std::size_t i = 0; i < mail.shared_names.size(); ++i)
        shared[mail.shared_names[i].name] = i;

    Statement conferences(database,
                          "SELECT c.number, c.name, n.name, "
                          "coalesce(c.first_mail <= ?2 AND c.last_mail >= ?1, 0) "
                          "FROM conferences c JOIN networks n USING (network_id)");
    conferences.Bind(1, From(window)).Bind(2, DateText(window.last));
    while (conferences.Step()) {
        ConferenceRef conference{conferences.Int(0), conferences.Text(1), conferences.Text(2)};
        std::string name = Cp437Bytes(conference.name), key = AsciiUpper(name);
        std::set<std::size_t> in_case;
        if (auto found = whole.find(key); found != whole.end()) {
            for (std::size_t i : found->second) {
                if (bytes[i] == name) continue;
                mail.unknown_names[i].near.push_back({NearName::Kind::LetterCase, conference});
                in_case.insert(i);
            }
        }
        if (name.size() == kTallyName) {
            if (auto found = cut.find(key); found != cut.end()) {
                for (std::size_t i : found->second) {
                    if (in_case.count(i)) continue;
                    mail.unknown_names[i].near.push_back({NearName::Kind::CutAt25, conference});
                }
            }
        }
        auto name_shared = shared.find(conference.name);
        if (name_shared == shared.end() || conferences.Int(3) == 0) continue;
        SharedNameMail& entry = mail.shared_names[name_shared->second];
        bool of_its_networks =
            std::any_of(entry.networks.begin(), entry.networks.end(),
                        [&](const NetworkMessages& n) { return n.network == conference.network; });
        if (of_its_networks) entry.conferences.push_back(conference);
    }
    for (UnknownNameMail& name : mail.unknown_names) {
        std::sort(name.near.begin(), name.near.end(), [](const NearName& a, const NearName& b) {
            return ByNumber(a.conference, b.conference);
        });
    }
    for (SharedNameMail& name : mail.shared_names)
        std::sort(name.conferences.begin(), name.conferences.end(), ByNumber);
}

// The networks of the window whose names a network field differs from only in letter case.
void FindSpellings(Database& database, const Days& window, UnlistedMail& mail) {
    if (mail.unshown_tallies.empty()) return;
    auto names = NetworkNames(database);
    std::vector<std::string> networks;
    for (std::int64_t id : NetworksIn(database, window)) networks.push_back(names[id]);
    for (UnshownTallyMail& tally : mail.unshown_tallies) {
        for (const std::string& field : tally.fields) {
            for (const std::string& network : networks) {
                if (network != field && EqualsIgnoringAsciiCase(network, field))
                    tally.spelled_unlike.push_back({field, network});
            }
        }
    }
}

}  // namespace

UnlistedMail History::Unlisted(Date as_of, int count) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    ReadTransaction transaction(database);
    UnlistedMail mail;
    mail.days = WindowOf(as_of, count);
    mail.unknown_names = UnknownNames(database, mail.days);
    mail.unshown_tallies = UnshownTallies(database, mail.days);
    mail.shared_names = SharedNames(database, mail.days);
    FindConferences(database, mail.days, mail);
    FindSpellings(database, mail.days, mail);
    RunsSince since(database, mail.days);
    for (auto& name : mail.unknown_names) since.Count(name.seen);
    for (auto& tally : mail.unshown_tallies) since.Count(tally.seen);
    for (auto& shared : mail.shared_names) since.Count(shared.seen);
    std::stable_sort(mail.unknown_names.begin(), mail.unknown_names.end(), kMostFirst);
    std::stable_sort(mail.unshown_tallies.begin(), mail.unshown_tallies.end(), kMostFirst);
    std::stable_sort(mail.shared_names.begin(), mail.shared_names.end(), kMostFirst);
    return mail;
}

}  // namespace marfin::history
