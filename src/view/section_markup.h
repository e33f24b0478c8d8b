// The markup the history's sections share: tables in frames of their own, cells, names
// from the history as escaped text, counted nouns, a fix, and spans of days in prose.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "history/calendar.h"
#include "history/trends.h"
#include "view/text_output.h"

namespace marfin::view {

// "Nov 24 to Dec 23, 2026".
std::string SpanText(const history::Days& days);

// A number and its noun: "1 run", "4 runs".
std::string Counted(std::int64_t count, std::string_view noun);

// A name from the history, emphasised.
void Name(TextOutput& out, std::string_view name);

// A column of a table: its heading, and whether it holds text (left-aligned) or figures.
struct Column {
    std::string_view heading;
    bool text = false;
};

// A table in a frame of its own that scrolls where the screen is too narrow, its head row
// from the columns (the first over the row headings), and its end.
void OpenTable(TextOutput& out, std::initializer_list<Column> columns,
               std::string_view caption = {});
void CloseTable(TextOutput& out);

void Cell(TextOutput& out, std::string_view text);

// The row heading of a name from the history, opening its row.
void NameHeading(TextOutput& out, std::string_view name);

// A conference's cells: its number, its name (the row's heading) and its network.
void ConferenceCells(TextOutput& out, const history::ConferenceRef& conference);

// "12 Main Board" with the name emphasised.
void ConferenceText(TextOutput& out, const history::ConferenceRef& conference);

void Fix(TextOutput& out, std::string_view fix);

}  // namespace marfin::view
