// The page's history sections as one JSON document (marfin-view --json), for dashboards
// and scripts: the same figures the page shows, dates as "2026-12-23", names as the
// history holds them (UTF-8).
#pragma once

#include "view/history_sections.h"
#include "view/text_output.h"

namespace marfin::view {

void WriteHistoryJson(const PageHistory& history, TextOutput& out);

}  // namespace marfin::view
