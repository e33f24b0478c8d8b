// The web page of arbitrary report bytes and an arbitrary title: the only markup in the
// page's block is marfin-view's own spans, and the block's text is the report's glyphs
// and line ends after its last @CLS@, escaped.
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "common/cp437.h"
#include "view/report_pieces.h"
#include "view/web_page.h"

namespace {

using marfin::fuzz::Check;

// What the page's block must show: the glyphs and line ends after the last clear.
std::string ShownText(std::string_view report) {
    std::string text;
    for (const marfin::view::Piece& piece : marfin::view::SplitReport(report)) {
        using marfin::view::PieceKind;
        if (piece.kind == PieceKind::ClearScreen) text.clear();
        if (piece.kind == PieceKind::LineEnd) text += '\n';
        if (piece.kind == PieceKind::Glyph) {
            text += marfin::Cp437Glyph(static_cast<unsigned char>(piece.bytes[0]));
        }
    }
    return text;
}

// The block's text with its spans taken out and its five entities decoded; every other
// '<' or '&' is a failure.
std::string BlockText(std::string_view block) {
    constexpr std::string_view kOpen = "<span class=\"", kClose = "</span>";
    constexpr std::string_view kEntities[][2] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}};
    std::string text;
    for (std::size_t i = 0; i < block.size();) {
        std::string_view rest = block.substr(i);
        if (rest.substr(0, kClose.size()) == kClose) {
            i += kClose.size();
        } else if (rest.substr(0, kOpen.size()) == kOpen) {
            std::size_t end = rest.find("\">");
            Check(end != std::string_view::npos, "a span's start tag is closed");
            std::string_view classes = rest.substr(kOpen.size(), end - kOpen.size());
            Check(classes.find_first_not_of("fbk0123456789 ") == std::string_view::npos,
                  "a span holds only colour classes");
            i += end + 2;
        } else if (rest[0] == '&') {
            bool known = false;
            for (const auto& entity : kEntities) {
                if (rest.substr(0, entity[0].size()) == entity[0]) {
                    text += entity[1];
                    i += entity[0].size();
                    known = true;
                    break;
                }
            }
            Check(known, "every & in the block begins one of the five entities");
        } else {
            Check(rest[0] != '<' && rest[0] != '>', "no other markup in the block");
            text += rest[0];
            ++i;
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts =
        marfin::fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    std::string page = marfin::view::RenderWebPage(parts[0], parts[1]);
    constexpr std::string_view kBlockStart = "<pre>\n";
    constexpr std::string_view kEnd = "</pre>\n</main>\n</body>\n</html>\n";
    std::size_t start = page.find(kBlockStart);
    std::size_t end = page.find("</pre>");
    Check(start != std::string::npos && end == page.size() - kEnd.size(),
          "the block ends where the page writes its end");
    std::size_t title = page.find("<title>");
    std::size_t title_end = page.find("</title>");
    Check(title != std::string::npos && title_end != std::string::npos && title_end < start,
          "the title ends before the block");
    std::string_view title_text(page.data() + title + 7, title_end - title - 7);
    Check(title_text.find_first_of("<>\"'") == std::string_view::npos, "the title holds no markup");
    std::size_t block_start = start + kBlockStart.size();
    std::string_view block(page.data() + block_start, end - block_start);
    Check(BlockText(block) == ShownText(parts[0]), "the block shows the report's text");
    return 0;
}
