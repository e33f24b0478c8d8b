// The layout the plain and the colour report share, line for line and character for
// character: the title box, one two-column box per network with a tally file, the
// totals box and the footer. The two reports differ only in the palette: the colour
// report puts ANSI sequences where the plain one puts nothing.
#pragma once

#include <cstdint>
#include <string>

#include "bbs/conference_config.h"
#include "common/section.h"
#include "report/date_stamp.h"
#include "tally/sort_cycle.h"

namespace marfin::report {

// The colour sequence table; every entry is empty for the plain report.
struct Palette {
    std::string DarkGrey, Blue, Green, Cyan, White, Yellow;
};

Palette PlainPalette();
Palette ColourSequenceTable();  // ESC "[1;30m", "[34m", "[32m", "[36m", "[37m", "[1;33m"

struct ReportInput {
    std::string report_base;
    std::string system_name;
    DateStamp stamp;
    const tally::SortedTallyFiles& tallies;  // the sorted records of each network
};

// Section numbers a report stores: before it starts, before a network box's tally
// records are taken, and before the box's body.
struct ReportSections {
    Section start, box_head, box_body;
};

// Lays the report out, one network box for each network with a tally file, from its
// sorted records. Sets TallyRecordCount of every entry with a tally file and adds the message
// counts into its MessageTotal and into grand_total.
std::string LayOutReport(const ReportInput& input, bbs::NetworkTable& networks,
                         const Palette& palette, const ReportSections& sections,
                         std::int64_t& grand_total);

}  // namespace marfin::report
