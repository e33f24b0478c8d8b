// A web page's rules for the replacement of its file, and the page written into it.
#include "view/page_file.h"

#include <functional>

#include "platform/replace_file.h"
#include "view/history_json.h"
#include "view/text_output.h"
#include "view/web_page.h"

namespace marfin::view {

namespace {

platform::ReplacementRules PageRules(std::string role) {
    platform::ReplacementRules rules;
    rules.role = std::move(role);
    rules.temporary_prefix = ".marfin-page.";  // a dot name, hidden from listings
    rules.refuse_other_than_regular = true;
    return rules;
}

// The file at path replaced by what write puts out, as it is made.
void Replace(const std::string& path, std::string role,
             const std::function<void(TextOutput&)>& write) {
    platform::FileReplacement file(path, PageRules(std::move(role)));
    TextOutput out([&file](std::string_view block) { file.Write(block); });
    write(out);
    out.Flush();
    file.Commit();
}

}  // namespace

void WritePage(const std::string& page_path, std::string_view report, std::string_view title,
               const PageHistory* history) {
    Replace(page_path, "web page",
            [&](TextOutput& out) { RenderWebPage(report, title, out, history); });
}

void WriteJsonFile(const std::string& path, const PageHistory& history) {
    Replace(path, "JSON document", [&](TextOutput& out) { WriteHistoryJson(history, out); });
}

}  // namespace marfin::view
