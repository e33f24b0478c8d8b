// Putting a web page in place: the whole page is written to a temporary file beside it,
// synced and renamed over the old page, so a web server never serves half a page. A
// replaced page keeps its permission bits and, where allowed, its owner and group; a page
// that is a symbolic link is replaced at the link's target. A failure leaves the old page
// as it was.
#pragma once

#include <string>
#include <string_view>

namespace marfin::view {

void ReplacePage(const std::string& path, std::string_view page);

}  // namespace marfin::view
