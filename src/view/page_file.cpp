// A web page's rules for the replacement of its file, and the page written into it.
#include "view/page_file.h"

#include "platform/replace_file.h"
#include "view/text_output.h"
#include "view/web_page.h"

namespace marfin::view {

namespace {

platform::ReplacementRules PageRules() {
    platform::ReplacementRules rules;
    rules.role = "web page";
    rules.temporary_prefix = ".marfin-page.";  // a dot name, hidden from listings
    rules.refuse_other_than_regular = true;
    return rules;
}

}  // namespace

void WritePage(const std::string& page_path, std::string_view report, std::string_view title,
               const PageHistory* history) {
    platform::FileReplacement page(page_path, PageRules());
    TextOutput out([&page](std::string_view block) { page.Write(block); });
    RenderWebPage(report, title, out, history);
    out.Flush();
    page.Commit();
}

}  // namespace marfin::view
