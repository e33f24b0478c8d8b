// The report's lines, top to bottom, rendered from its model: the plain report with the
// plain palette, the colour report with the colour sequence table; the visible text of
// the two is the same, character for character.
#pragma once

#include <string>

#include "report/box_lines.h"
#include "report/report_model.h"

namespace marfin::report {

// The whole display file: lines ended by CR LF, box glyphs in code page 437.
std::string RenderReport(const ReportModel& model, const Palette& palette);

}  // namespace marfin::report
