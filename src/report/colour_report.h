// The colour report (report base + ".ANS"): the plain report's text with the ANSI colour
// sequences in place, its totals computed afresh; sections 25 to 27.
#pragma once

#include "bbs/conference_config.h"
#include "report/layout.h"

namespace marfin::report {

std::int64_t WriteColourReport(const ReportInput& input, bbs::NetworkTable& networks);

}  // namespace marfin::report
