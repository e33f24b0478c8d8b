// The weekly and monthly bulletins for the BBS's callers, in the reports' box style: the
// title box with the period, a box per network with its conferences and their messages in
// the period, a totals box of this period against the one before, and a box of the
// messages per day as shade bars. The plain and the colour bulletin differ only in their
// palette, as the reports do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/box_lines.h"

namespace marfin::report {

struct BulletinConference {
    std::int64_t number = 0;
    std::string name;  // code page 437, at most the tally record's 25 characters
    std::int64_t messages = 0;
};

// A network's line of the totals box, and its box when it has conferences with mail.
// previous_untold: the history began inside the span before, whose figure shows as
// kNoFigure.
struct BulletinNetwork {
    std::string name;
    std::vector<BulletinConference> conferences;  // in the order shown, down the left cells first
    std::int64_t current = 0, previous = 0;
    std::string difference, percent;  // the change: "+16", "+13%"
    bool previous_untold = false;
};

// Code page 437 has no em dash: a figure there is none to set beside is its horizontal
// line, the box drawing's byte 0xC4.
constexpr std::string_view kNoFigure = "\xC4";

// A day of the period: one that has not come yet as of the bulletin's date, one before
// the history's first run, one without a run, or one with its messages.
struct BulletinDay {
    enum class Kind { Later, BeforeHistory, NoRun, Ran };
    std::string label;  // "Mon Dec 21"
    Kind kind = Kind::Later;
    std::int64_t messages = 0;
};

struct PeriodBulletin {
    bool monthly = false;
    std::string period_text;  // "Mon Dec 21,2026 to Sun Dec 27,2026"
    std::string as_of_text;   // "Wed Dec 23,2026" while the period goes on, else empty
    // The totals box's headings of the period's figures and of those set beside them:
    // "This Week" and "Last Week", or the days so far, "Mon-Wed" and "Last Mon-Wed".
    std::string current_heading = "This Week", previous_heading = "Last Week";
    // "Thu Dec 17,2026" when the history began inside the span before, else empty.
    std::string history_begins_text;
    bool conferences_left_out = false;  // the history keeps only month sums for these days
    std::vector<BulletinNetwork> networks;
    BulletinNetwork all;  // the totals of all networks (its name is not shown)
    std::vector<BulletinDay> days;
};

// The whole display file. A figure wider than its column throws Error, naming it.
std::string RenderPeriodBulletin(const PeriodBulletin& bulletin, const Palette& palette);

// A day's bar in the days box: messages against the most of any day, in up to kBarCells
// code page 437 cells of four quarters each, full cells (0xDB) then the last cell's
// quarters left over as a shade (0xB0, 0xB1, 0xB2); a day with any mail has a quarter at
// least.
constexpr std::size_t kBarCells = 50;
std::string ShadeBar(std::int64_t messages, std::int64_t most);

}  // namespace marfin::report
