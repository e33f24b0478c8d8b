// Writing the plain report.
#include "report/plain_report.h"

#include "common/error.h"
#include "report/report_file.h"

namespace marfin::report {

std::int64_t WritePlainReport(const ReportInput& input, bbs::NetworkTable& networks) {
    EnterSection(Section::PlainReport);
    ReportFile file(input.report_base, ".BBS", "plain report");
    std::int64_t grand_total = 0;
    file.Commit(LayOutReport(input, networks, PlainPalette(),
                             {Section::PlainReport, Section::PlainBoxHead, Section::PlainBoxBody},
                             grand_total));
    return grand_total;
}

}  // namespace marfin::report
