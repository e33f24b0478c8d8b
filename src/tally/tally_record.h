// The TallyRecord of a network tally file: 33 bytes of text, no separators, no line end:
// ConferenceNumber (4, right-justified decimal), ConferenceName (25, blank-filled),
// MessageCount (4, right-justified decimal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marfin::tally {

constexpr std::size_t kTallyRecordLength = 33;
constexpr std::size_t kNumberOffset = 0, kNumberWidth = 4;
constexpr std::size_t kNameOffset = 4, kNameWidth = 25;
constexpr std::size_t kCountOffset = 29, kCountWidth = 4;

struct TallyRecord {
    std::string ConferenceNumber;  // 4 characters
    std::string ConferenceName;    // 25 characters
    std::string MessageCount;      // 4 characters
};

std::string EncodeTallyRecord(const TallyRecord& record);

}  // namespace marfin::tally
