// The networks and conferences a recording names: the networks table read whole, the
// conferences table read once for the run's conferences (a network or conference met for
// the first time is added), and the ids they have.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/database.h"

namespace marfin::history {

// A conference as a tally record names it (name as stored: UTF-8, no trailing blanks).
struct ConferenceKey {
    std::int64_t number = 0;
    std::int64_t network_id = 0;
    std::string_view name;
    bool operator==(const ConferenceKey&) const = default;
};

class ConferenceDirectory {
public:
    explicit ConferenceDirectory(Database& database);

    // The network's id, the network added when it is new: networks get their ids in the
    // order they are met.
    std::int64_t Network(const std::string& name);

    // The id of each conference of keys, in their order; those the history does not hold
    // are added, with ids after the largest. The names must outlive the call.
    std::vector<std::int64_t> Conferences(const std::vector<ConferenceKey>& keys);

private:
    Database& database_;
    std::unordered_map<std::string, std::int64_t> networks_;
};

}  // namespace marfin::history
