// The colour report (report base + ".ANS"): the plain report's text with the ANSI colour
// sequences in place, rendered from the same model; sections 25 to 27.
#pragma once

#include <string>

#include "common/run_mode.h"
#include "report/report_model.h"

namespace marfin::report {

// Writes the report; a dry run checks what preparing its file would meet, and writes nothing.
void WriteColourReport(const std::string& report_base, const ReportModel& model,
                       RunMode mode = RunMode::Run);

}  // namespace marfin::report
