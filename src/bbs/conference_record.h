// One ConferenceRecord of MCONF.DAT: 256 bytes, of which the system reads NetworkedFlag
// (offset 2, 16-bit little-endian), ConferenceName (offset 20, 41 bytes, NUL-ended) and
// NetworkName (offset 61, 41 bytes, NUL-ended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marfin::bbs {

constexpr std::size_t kConferenceRecordLength = 256;

struct ConferenceRecord {
    std::uint16_t NetworkedFlag = 0;
    std::optional<std::string> ConferenceName;  // nothing: the field holds no NUL
    std::optional<std::string> NetworkName;
};

ConferenceRecord DecodeConferenceRecord(std::string_view record);

// The ConferenceName text of the first bytes of a record (an incomplete last one), when the
// whole field lies among them and holds its NUL.
std::optional<std::string> ConferenceNameOfPartialRecord(std::string_view bytes);

}  // namespace marfin::bbs
