// Writing the plain report.
#include "report/plain_report.h"

#include "common/error.h"
#include "report/report_file.h"

namespace marfin::report {

std::int64_t WritePlainReport(const ReportInput& input, bbs::NetworkTable& networks) {
    SetSection(22);
    ReportFile file(input.report_base, ".BBS", "plain report");
    std::int64_t grand_total = 0;
    file.Commit(LayOutReport(input, networks, PlainPalette(), {22, 23, 24}, grand_total));
    return grand_total;
}

}  // namespace marfin::report
