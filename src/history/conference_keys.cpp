// The copy's encoding: per conference its id, number and network id, its name's length
// (each an unsigned LEB128 number, negative ones as their 64-bit two's complement), then
// the name's bytes, in the table's order.
#include "history/conference_keys.h"

namespace marfin::history {

namespace {

// Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte, a negative number cast to unsigned takes ten.
void PutNumber(std::string& bytes, std::uint64_t value) {
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
}

// Leaves at past the bytes it read. False when the bytes end inside a number or a tenth byte still
// says that more follow, which also keeps the shift below 64.
bool TakeNumber(std::string_view bytes, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

void PutKey(std::string& bytes, std::int64_t id, std::int64_t number, std::int64_t network_id,
            std::string_view name) {
    PutNumber(bytes, static_cast<std::uint64_t>(id));
    PutNumber(bytes, static_cast<std::uint64_t>(number));
    PutNumber(bytes, static_cast<std::uint64_t>(network_id));
    PutNumber(bytes, name.size());
    bytes.append(name);
}

}  // namespace

bool ConferenceKeys::Index() {
    keys_.clear();
    std::string_view bytes = bytes_;
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint64_t id, number, network_id, length;
        // The numbers are taken in the order PutKey writes them. The length is compared with what
        // is left, not added to at, so a huge one cannot wrap around.
        if (!TakeNumber(bytes, at, id) || !TakeNumber(bytes, at, number) ||
            !TakeNumber(bytes, at, network_id) || !TakeNumber(bytes, at, length) ||
            length > bytes.size() - at) {
            keys_.clear();
            return false;
        }
        // The name is a view into bytes_, so bytes_ must not change while keys_ is in use.
        keys_.push_back({static_cast<std::int64_t>(id), static_cast<std::int64_t>(number),
                         static_cast<std::int64_t>(network_id), bytes.substr(at, length)});
        at += length;
    }
    return true;
}

ConferenceKeys ConferenceKeys::Read(Database& database) {
    ConferenceKeys keys;
    Statement copy(database, "SELECT keys FROM conference_keys");
    if (copy.Step()) {
        keys.bytes_ = copy.Blob(0);
        if (keys.Index()) return keys;
    }
    // Reached without a row or with one that Index refuses, whose bytes must go before the table's
    // are appended. An empty blob counts as a whole copy of no conferences.
    keys.from_table_ = true;
    keys.bytes_.clear();
    Statement table(database,
                    "SELECT conference_id, number, network_id, name FROM conferences "
                    "ORDER BY conference_id");
    while (table.Step()) {
        PutKey(keys.bytes_, table.Int(0), table.Int(1), table.Int(2), table.TextView(3));
    }
    // Only now, with bytes_ complete: appending may move the string, and names taken earlier would
    // dangle.
    keys.Index();
    return keys;
}

void ConferenceKeys::Add(std::int64_t id, std::int64_t number, std::int64_t network_id,
                         std::string_view name) {
    // Kept apart from bytes_, since appending there could move the bytes that the names in keys_
    // point into.
    PutKey(added_, id, number, network_id, name);
}

void ConferenceKeys::Write(Database& database) const {
    // The encoding has no count or header, so the two parts joined are again a whole encoding.
    std::string all = bytes_ + added_;
    Statement write(database, "INSERT OR REPLACE INTO conference_keys (only, keys) VALUES (1, ?1)");
    write.BindBlob(1, std::span(reinterpret_cast<const unsigned char*>(all.data()), all.size()))
        .Run();
}

}  // namespace marfin::history
