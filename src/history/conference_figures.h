// The conference figures as the history keeps them, one JSON text per run or month, by
// ascending conference id: a run's [[conference_id,messages],...], a month's
// [[conference_id,messages,day],...] with the day of the month of its latest mail there.
// Written and read back here; sqlite3 reads the same texts with json_each.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace marfin::history {

struct ConferenceFigure {
    std::int64_t id = 0;
    std::int64_t messages = 0;
};
using ConferenceFigures = std::vector<ConferenceFigure>;  // ascending id

// A month's figure: its messages and the day of the month (1 to 31) of its latest mail.
struct MonthFigure {
    std::int64_t id = 0;
    std::int64_t messages = 0;
    std::int64_t last_day = 0;
};
using MonthFigures = std::vector<MonthFigure>;  // ascending id

// "[[3,12],[7,1]]" and "[[3,12,31],[7,1,4]]"; "[]" for none.
std::string FiguresText(const ConferenceFigures& figures);
std::string FiguresText(const MonthFigures& figures);

// Calls add(values) with the N numbers of each inner array of text, in its order. False
// when text is not exactly that form (no blanks, numbers of digits only, none beyond 64
// bits): add may then have been called for the arrays before the fault.
template <std::size_t N, typename Add>
bool ReadFigures(std::string_view text, Add&& add);

// Why a stored text is refused: the run's (by its stamp) or the month's ("2026-01").
std::string NotRunFigures(const std::string& stamp);
std::string NotMonthFigures(const std::string& month);

namespace figures_detail {

// The digits at text[at...] as a number, at moved past them; false without a digit or
// beyond 64 bits (19 digits always fit in 64 unsigned bits, so only their sum is checked).
inline bool Number(std::string_view text, std::size_t& at, std::int64_t& value) {
    const std::size_t start = at;
    std::uint64_t n = 0;
    for (; at < text.size() && static_cast<unsigned char>(text[at] - '0') < 10; ++at) {
        n = n * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    value = static_cast<std::int64_t>(n);
    std::size_t digits = at - start;
    return digits > 0 && digits <= 19 &&
           n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace figures_detail

template <std::size_t N, typename Add>
bool ReadFigures(std::string_view text, Add&& add) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    if (text.size() == 2) return true;
    const std::size_t end = text.size() - 1;
    std::size_t at = 1;
    std::array<std::int64_t, N> values{};
    while (true) {
        if (at >= end || text[at] != '[') return false;
        ++at;
        for (std::size_t i = 0; i < N; ++i) {
            if (!figures_detail::Number(text, at, values[i]) || at >= end) return false;
            if (text[at] != (i + 1 < N ? ',' : ']')) return false;
            ++at;
        }
        add(values);
        if (at == end) return true;
        if (text[at] != ',') return false;
        ++at;
    }
}

// The messages of each conference id summed from texts, and the latest day of mail of
// each (ids are small and dense, from 1 to the largest the conferences table holds).
class FigureSums {
public:
    explicit FigureSums(std::int64_t largest_id)
        : largest_(largest_id),
          messages_(static_cast<std::size_t>(std::max<std::int64_t>(largest_id, 0)) + 1),
          last_days_(messages_.size()) {}
    // False when id is outside 1 to the largest.
    bool Add(std::int64_t id, std::int64_t messages, std::int64_t day = 0) {
        if (id < 1 || id > largest_) return false;
        auto at = static_cast<std::size_t>(id);
        messages_[at] += messages;
        if (messages > 0 && day > last_days_[at]) last_days_[at] = day;
        return true;
    }
    // False when text is not of a run's (or a month's) form or names an id outside 1 to the
    // largest; the sums then hold part of it.
    bool AddRunText(std::string_view text, std::int64_t sign = 1, std::int64_t day = 0);
    bool AddMonthText(std::string_view text);

    // By id, from 0 to the largest.
    const std::vector<std::int64_t>& Messages() const { return messages_; }
    const std::vector<std::int64_t>& LastDays() const { return last_days_; }
    // The conferences whose sum is not 0, by id, with their latest day.
    MonthFigures Figures() const;

private:
    std::int64_t largest_;
    std::vector<std::int64_t> messages_, last_days_;
};

}  // namespace marfin::history
