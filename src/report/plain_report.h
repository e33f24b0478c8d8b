// The plain report (report base + ".BBS"): code page 437 box drawing and BBS display
// codes, sections 22 to 24.
#pragma once

#include "bbs/conference_config.h"
#include "report/layout.h"

namespace marfin::report {

// Writes the report; returns the grand total. Fills TallyRecordCount and MessageTotal.
std::int64_t WritePlainReport(const ReportInput& input, bbs::NetworkTable& networks);

}  // namespace marfin::report
