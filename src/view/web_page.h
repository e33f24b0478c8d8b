// A report as a web page for the board's web site: one self-contained HTML5 document
// (UTF-8, inline style, no script, no external resource) that shows the report in an
// 80-column block in the PC's colours, as a caller sees it on the board, and below it,
// where a history is given, the history's sections.
#pragma once

#include <string>
#include <string_view>

#include "view/text_output.h"

namespace marfin::view {

struct PageHistory;

// title is shown as the page's title; it is text, whatever bytes it holds. The page is
// written to out as it is made.
void RenderWebPage(std::string_view report, std::string_view title, TextOutput& out,
                   const PageHistory* history = nullptr);
std::string RenderWebPage(std::string_view report, std::string_view title,
                          const PageHistory* history = nullptr);

// The page title for a report file: its name without directory and extension.
std::string TitleFromReportName(std::string_view path);

}  // namespace marfin::view
