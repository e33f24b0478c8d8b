// What the plain and the colour report show, taken once from the NetworkTable and the
// sorted tally records: the title, a box per network with a tally file, the totals box
// and the grand total, every figure checked against the width of its column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/conference_config.h"
#include "common/section.h"
#include "report/date_stamp.h"
#include "tally/sort_cycle.h"
#include "tally/tally_record.h"

namespace marfin::report {

struct ReportInput {
    std::string report_base;
    std::string system_name;
    DateStamp stamp;
    const tally::SortedTallyFiles& tallies;  // the sorted records of each network
};

// A row of a network box: a tally record in each cell, as the tally file holds it; the
// last row of an odd number of records has no right one.
struct BoxRow {
    tally::TallyRecordView left;
    std::optional<tally::TallyRecordView> right;
};

// The box of a network with a tally file: the first half of its records (rounded up)
// down the left cells, the rest down the right ones. A box may have no row.
struct NetworkBox {
    std::string name;
    std::vector<BoxRow> rows;
};

// The totals row of a network with mail, each value fitted to its column.
struct TotalsRow {
    std::string name;                // cut to its column
    std::int64_t conferences;        // configuration records of the network
    std::int64_t receiving_mail;     // records in its tally file
    std::int64_t messages_imported;  // the sum of their message counts
    std::size_t entry = 0;           // the network's NetworkTable entry, whose name is whole
};

// The records stay in the sorted tally files, which must outlive the model.
struct ReportModel {
    std::string system_name;
    std::string date_text;
    std::vector<NetworkBox> boxes;
    std::vector<TotalsRow> totals;
    std::int64_t grand_total = 0;
};

// The sections a report passes over its network boxes: for each box the section of its
// head, then that of its body, which stays in force through the totals box, the footer
// and the writing of the file. The records are in memory: nothing fails in a head.
struct BoxSections {
    Section head, body;
};

// Passes the box sections of a report whose model has a box; with none, the report's
// own section stays in force.
void EnterBoxSections(const ReportModel& model, BoxSections sections);

// The model of the reports, its boxes passed under sections. A figure wider than its
// column throws Error, in the section then in force, naming the figure.
ReportModel BuildReportModel(const ReportInput& input, const bbs::NetworkTable& networks,
                             BoxSections sections);

}  // namespace marfin::report
