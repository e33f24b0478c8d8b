// Putting a web page (or the history's JSON document) in place: the one way every file is
// replaced, with a web page's rules. The page is written to a new file beside the old one
// as it is made, synced and renamed over the old page, so a web server never serves half
// a page; a replaced page keeps its owner, group and mode, a page that is a symbolic link
// is replaced at the link's target (where the link's owner may have it so), and a failure
// leaves the old page as it was.
#pragma once

#include <string>
#include <string_view>

namespace marfin::view {

struct PageHistory;

// Writes the web page of report, with title and the history's sections where given, to
// page_path.
void WritePage(const std::string& page_path, std::string_view report, std::string_view title,
               const PageHistory* history = nullptr);

// Writes the history's sections as a JSON document to path, replaced as a page is.
void WriteJsonFile(const std::string& path, const PageHistory& history);

}  // namespace marfin::view
