// A detail line of the import log: the conference name in columns 17 to 57, trailing
// blanks removed, and the message count in columns 58 to 63.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marfin::tally {

struct DetailLine {
    std::string_view conference_name;  // trailing blanks removed
    std::int64_t message_count;
};

// Where the fields lie (from 0), and how wide they are: only the first 63 columns of a
// detail line are ever read.
constexpr std::size_t kNameColumn = 16, kNameColumns = 41;
constexpr std::size_t kCountColumn = 57, kCountColumns = 6;
constexpr std::size_t kDetailColumns = kCountColumn + kCountColumns;
static_assert(kNameColumn + kNameColumns == kCountColumn && kDetailColumns == 63);

// The line's fields; the name is a view into the line.
DetailLine ParseDetailLine(std::string_view line);

}  // namespace marfin::tally
