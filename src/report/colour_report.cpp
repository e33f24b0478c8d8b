// Writing the colour report.
#include "report/colour_report.h"

#include "common/error.h"
#include "report/report_file.h"

namespace marfin::report {

std::int64_t WriteColourReport(const ReportInput& input, bbs::NetworkTable& networks) {
    EnterSection(Section::ColourReport);
    for (bbs::NetworkEntry& entry : networks) entry.MessageTotal = 0;
    ReportFile file(input.report_base, ".ANS", "colour report");
    std::int64_t grand_total = 0;
    file.Commit(LayOutReport(
        input, networks, ColourSequenceTable(),
        {Section::ColourReport, Section::ColourBoxHead, Section::ColourBoxBody}, grand_total));
    return grand_total;
}

}  // namespace marfin::report
