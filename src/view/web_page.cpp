// Colour runs become spans with one class per PC colour; every byte of the report is
// text on the page, so no name from the BBS's files can become markup.
#include "view/web_page.h"

#include "common/cp437.h"
#include "common/utf8.h"
#include "view/report_pieces.h"
#include "view/text_attributes.h"

namespace marfin::view {

namespace {

// The page's whole style. The page allows no style but this one, by its hash: after
// any change here, put the new hash (the browser test prints it) into kPolicy.
constexpr std::string_view kStyle =
    "html{background:#1c1c1c}"
    "body{margin:0;padding:16px 0}"
    "main{overflow-x:auto}"
    "pre{width:80ch;margin:0 auto;padding:0;background:#000;color:#aaa;"
    "font:16px/1 \"DejaVu Sans Mono\",\"Liberation Mono\",\"Noto Sans Mono\",Menlo,Consolas,"
    "\"Courier New\",monospace;white-space:pre}"
    ".f0{color:#000}.f1{color:#00a}.f2{color:#0a0}.f3{color:#0aa}"
    ".f4{color:#a00}.f5{color:#a0a}.f6{color:#a50}.f7{color:#aaa}"
    ".f8{color:#555}.f9{color:#55f}.f10{color:#5f5}.f11{color:#5ff}"
    ".f12{color:#f55}.f13{color:#f5f}.f14{color:#ff5}.f15{color:#fff}"
    ".b0{background:#000}.b1{background:#00a}.b2{background:#0a0}.b3{background:#0aa}"
    ".b4{background:#a00}.b5{background:#a0a}.b6{background:#a50}.b7{background:#aaa}"
    ".b8{background:#555}.b9{background:#55f}.b10{background:#5f5}.b11{background:#5ff}"
    ".b12{background:#f55}.b13{background:#f5f}.b14{background:#ff5}.b15{background:#fff}"
    ".k{animation:k 1s step-end infinite}"
    "@keyframes k{50%{color:transparent}}"
    "@media (prefers-reduced-motion:reduce){.k{animation:none}}";

constexpr std::string_view kPolicy =
    "default-src 'none'; base-uri 'none'; form-action 'none'; "
    "style-src 'sha256-FBVz5g/olnro0XYejCmDmqgFHg06fO4PYdSLq1sZ7sg='";

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

// A title as page text: well-formed UTF-8 kept, control characters as blanks, any other
// byte as the replacement character.
std::string TitleText(std::string_view title) {
    std::string text;
    for (std::size_t i = 0; i < title.size();) {
        char32_t code = 0;
        std::size_t n = Utf8CharacterLength(title.substr(i), code);
        auto c = static_cast<unsigned char>(title[i]);
        if (n == 0) {
            text += "\xEF\xBF\xBD";
            n = 1;
        } else if (c < 0x20 || c == 0x7F) {
            text += ' ';
        } else {
            text += title.substr(i, n);
        }
        i += n;
    }
    return text;
}

// The block itself is light grey on black. Black is never given as a background of
// its own: rows overlap by a pixel or two, and a painted background would cut off the
// row above's descenders and box lines.
std::string ClassOf(const TextAttributes& a) {
    int fg = a.ShownForeground();
    int bg = a.ShownBackground();
    std::string c;
    if (fg != 7 || bg != 0) c = "f" + std::to_string(fg);
    if (bg != 0) c += " b" + std::to_string(bg);
    if (a.blink) c += c.empty() ? "k" : " k";
    return c;
}

// The text of the 80-column block: what the screen holds after the last @CLS@.
class ScreenText {
public:
    void Glyph(unsigned char byte) {
        if (wanted_ != open_) {
            if (!open_.empty()) text_ += "</span>";
            if (!wanted_.empty()) text_ += "<span class=\"" + wanted_ + "\">";
            open_ = wanted_;
        }
        AppendEscaped(text_, Cp437Glyph(byte));
    }
    void LineEnd() { text_ += '\n'; }
    void Colour(std::string_view sequence) {
        ApplyColourSequence(attributes_, sequence.substr(2, sequence.size() - 3));
        wanted_ = ClassOf(attributes_);
    }
    void Clear() {
        text_.clear();
        open_.clear();
    }
    std::string Finish() {
        if (!open_.empty()) text_ += "</span>";
        return std::move(text_);
    }

private:
    TextAttributes attributes_;
    std::string wanted_;  // the class of attributes_
    std::string open_;    // the class of the span open at the end of text_
    std::string text_;
};

}  // namespace

std::string RenderWebPage(std::string_view report, std::string_view title) {
    ScreenText screen;
    for (const Piece& piece : SplitReport(report)) {
        switch (piece.kind) {
            case PieceKind::Glyph:
                screen.Glyph(static_cast<unsigned char>(piece.bytes[0]));
                break;
            case PieceKind::LineEnd:
                screen.LineEnd();
                break;
            case PieceKind::Colour:
                screen.Colour(piece.bytes);
                break;
            case PieceKind::ClearScreen:
                screen.Clear();
                break;
            case PieceKind::Cursor:  // a page flows: it has no cursor to move
            case PieceKind::DisplayCode:
            case PieceKind::Dropped:
                break;
        }
    }
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += kPolicy;
    page +=
        "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendEscaped(page, TitleText(title));
    page += "</title>\n<style>";
    page += kStyle;
    // The line break after <pre> is dropped by every HTML parser, so the block's own first
    // line (often empty after @CLS@) is kept.
    page += "</style>\n</head>\n<body>\n<main>\n<pre>\n";
    page += screen.Finish();
    page += "</pre>\n</main>\n</body>\n</html>\n";
    return page;
}

std::string TitleFromReportName(std::string_view path) {
    std::string_view name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    return std::string(dot == 0 || dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace marfin::view
