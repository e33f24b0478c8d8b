// What identifies each conference (its id, number, network and name), read at once from
// the conference_keys row, a copy of the conferences table in one value that triggers
// remove at any change to that table; without it, read from the table row by row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/database.h"

namespace marfin::history {

struct ConferenceKey {
    std::int64_t id = 0;
    std::int64_t number = 0;
    std::int64_t network_id = 0;
    std::string_view name;  // valid while the ConferenceKeys that holds it lives
};

class ConferenceKeys {
public:
    // The copy when it is there and whole, else the conferences table.
    static ConferenceKeys Read(Database& database);

    const std::vector<ConferenceKey>& All() const { return keys_; }
    // Whether they came from the table (the copy was missing or not whole).
    bool FromTable() const { return from_table_; }

    // A conference added since they were read: in the copy that Write writes (All stays
    // as it was read).
    void Add(std::int64_t id, std::int64_t number, std::int64_t network_id, std::string_view name);

    // Inside the recording's transaction: the copy written from these keys.
    void Write(Database& database) const;

private:
    ConferenceKeys() = default;
    // keys_ from bytes_; false when bytes_ is not a whole encoding.
    bool Index();

    bool from_table_ = false;
    std::string bytes_;  // the copy's encoding as read, which the names point into
    std::string added_;  // and that of the conferences added since
    std::vector<ConferenceKey> keys_;
};

}  // namespace marfin::history
