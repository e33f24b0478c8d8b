// The plain report (report base + ".BBS"): code page 437 box drawing and BBS display
// codes, sections 22 to 24. Its phase builds the report model the colour report shows too.
#pragma once

#include "bbs/conference_config.h"
#include "common/run_mode.h"
#include "report/report_model.h"

namespace marfin::report {

// Writes the report and returns the model it shows; a dry run checks what preparing the
// report's file would meet, and writes nothing.
ReportModel WritePlainReport(const ReportInput& input, const bbs::NetworkTable& networks,
                             RunMode mode = RunMode::Run);

}  // namespace marfin::report
