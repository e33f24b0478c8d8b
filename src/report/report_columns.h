// The widths and positions the report lines are laid out by, with their fixed texts: the
// boxes, the two cells of a network box, the title box, the totals box's columns. The report
// model checks its figures against these widths and the rendering draws with them.
#pragma once

#include <cstddef>
#include <string_view>

#include "tally/tally_record.h"

namespace marfin::report::columns {

// A column of a box row: its width, and the blanks that follow it.
struct Column {
    std::size_t width;
    std::size_t blanks_after;
};

// Every box but the title box: 77 characters, its two sides and 75 between them.
constexpr std::size_t kBoxInner = 75;
constexpr std::size_t kBoxWidth = kBoxInner + 2;
// The blank line before each box, and the one before the pause code (one blank longer).
constexpr std::size_t kSpacerWidth = 78;
constexpr std::size_t kClosingWidth = 79;

// A network box holds two cells of 37 with the divider between them. A cell is a tally
// record's number, name and message count, each with a blank in front, and a closing blank.
constexpr std::size_t kCell = 37;
static_assert(2 * kCell + 1 == kBoxInner);
static_assert(kCell ==
              1 + tally::kNumberWidth + 1 + tally::kNameWidth + 1 + tally::kCountWidth + 1);
constexpr std::string_view kCellHeadings =
    " Area Description               Msgs   Area Description               Msgs ";
static_assert(kCellHeadings.size() == kBoxInner);

// The title box, centred over the boxes below it: the label, the system name and a blank
// on one line, the 30-character date text centred under them (an odd blank to the right).
constexpr std::string_view kTitleLabel = " QWK Insertion Statistics for: ";

// The totals box: a row per network with mail, the name left-aligned after a blank and
// three figures right-aligned, then the grand total under the messages column.
constexpr std::string_view kTotalsLabel = "TOTALS";
constexpr std::string_view kTotalsHeadings[] = {
    "                         Conferences           Conferences        Messages ",
    " Network              In The Network        Receiving Mail        Imported ",
};
constexpr std::size_t kNameLead = 1;  // the blank before the name
constexpr std::size_t kName = 20;
constexpr Column kConferences{15, 7};    // conferences in the network
constexpr Column kReceivingMail{15, 7};  // conferences receiving mail
constexpr Column kMessages{9, 1};        // messages imported
static_assert(kNameLead + kName + kConferences.width + kConferences.blanks_after +
                  kReceivingMail.width + kReceivingMail.blanks_after + kMessages.width +
                  kMessages.blanks_after ==
              kBoxInner);
static_assert(kTotalsHeadings[0].size() == kBoxInner && kTotalsHeadings[1].size() == kBoxInner);
constexpr std::string_view kGrandTotalLabel = "Total messages imported: ";
constexpr Column kGrandTotal{6, 1};

// Where the product line and the footer begin.
constexpr std::size_t kProductIndent = 25;
constexpr std::size_t kFooterIndent = 16;

}  // namespace marfin::report::columns
