// The web page's style sheets and the content security policy that admits them by their
// hashes and nothing else: the bulletin's sheet is on every page, the history sections'
// only on a page with history.
#pragma once

#include <string_view>

namespace marfin::view {

// The bulletin's 80-column block, scaled down to a narrow screen, and a class per PC
// colour (f0 to f15 the foreground, b0 to b15 the background, k blinking).
std::string_view BulletinStyle();

// The history's sections below the block, their tables, chart and legend.
std::string_view HistoryStyle();

// The page's policy: no script, no resource, no style but the page's own sheets.
std::string_view PagePolicy(bool with_history);

}  // namespace marfin::view
