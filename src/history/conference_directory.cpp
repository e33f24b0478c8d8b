// Finding a run's conferences: the run's own keys (names as views of the record, nothing
// copied) put in the order of the conferences' index, which is read once beside them; only
// what is missing is written.
#include "history/conference_directory.h"

#include <algorithm>
#include <tuple>

#include "history/row_batch.h"

namespace marfin::history {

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
    // The keys in the index's order (number, network, name as bytes), merged with one scan
    // of the index: each key found, or not, as the scan passes it.
    auto before = [](const ConferenceKey& a, const ConferenceKey& b) {
        return std::tie(a.number, a.network_id, a.name) < std::tie(b.number, b.network_id, b.name);
    };
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b]); });
    std::vector<std::int64_t> found(keys.size(), 0);
    if (!keys.empty()) {
        Statement index(database_,
                        "SELECT conference_id, number, network_id, name FROM conferences "
                        "INDEXED BY conferences_by_number ORDER BY number, network_id, name");
        std::size_t next = 0;
        while (next < order.size() && index.Step()) {
            ConferenceKey row{index.Int(1), index.Int(2), index.TextView(3)};
            while (next < order.size() && before(keys[order[next]], row)) ++next;
            while (next < order.size() && keys[order[next]] == row) {
                found[order[next++]] = index.Int(0);
            }
        }
    }
    Statement largest(database_, "SELECT coalesce(max(conference_id), 0) FROM conferences");
    std::int64_t id = largest.Step() ? largest.Int(0) : 0;
    RowBatch add(database_,
                 "INSERT INTO conferences (conference_id, number, name, network_id) VALUES", 4);
    // A key met for the first time gets the next id, and so does no other key like it.
    for (std::size_t at = 0; at < order.size(); ++at) {
        std::size_t i = order[at];
        if (found[i] != 0) continue;
        if (at > 0 && keys[order[at - 1]] == keys[i]) {
            found[i] = found[order[at - 1]];
            continue;
        }
        found[i] = ++id;
        add << found[i] << keys[i].number << keys[i].name << keys[i].network_id;
    }
    add.Flush();
    return found;
}

}  // namespace marfin::history
