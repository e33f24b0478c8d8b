// The colour report (report base + ".ANS"): the plain report's text with the ANSI colour
// sequences in place, rendered from the same model; sections 25 to 27.
#pragma once

#include <string>

#include "report/report_model.h"

namespace marfin::report {

void WriteColourReport(const std::string& report_base, const ReportModel& model);

}  // namespace marfin::report
