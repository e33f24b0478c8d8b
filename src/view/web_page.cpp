// Colour runs become spans with one class per PC colour; every byte of the report is
// text on the page, so no name from the BBS's files can become markup.
#include "view/web_page.h"

#include "view/history_sections.h"
#include "view/html_text.h"
#include "view/page_style.h"
#include "view/report_pieces.h"
#include "view/text_attributes.h"

namespace marfin::view {

namespace {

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

// The text of the 80-column block, written as the report's pieces come.
class ScreenText {
public:
    ScreenText(TextOutput& out, const TextAttributes& attributes)
        : out_(out), attributes_(attributes), wanted_(ClassOf(attributes)) {}
    void Glyph(std::string_view byte) {
        if (wanted_ != open_) {
            if (!open_.empty()) out_ << "</span>";
            if (!wanted_.empty()) out_ << "<span class=\"" << wanted_ << "\">";
            open_ = wanted_;
        }
        AppendCp437(out_, byte);
    }
    void LineEnd() { out_ << '\n'; }
    void Colour(const Piece& sequence) {
        ApplyColourSequence(attributes_, ColourParameters(sequence));
        wanted_ = ClassOf(attributes_);
    }
    void Finish() {
        if (!open_.empty()) out_ << "</span>";
    }

private:
    TextOutput& out_;
    TextAttributes attributes_;
    std::string wanted_;  // the class of attributes_
    std::string open_;    // the class of the span open in what is written
};

// Where the screen's text begins: after the last @CLS@, with the colours then in force.
struct ScreenStart {
    std::size_t offset = 0;
    TextAttributes attributes;
};

ScreenStart FindScreenStart(std::string_view report) {
    ScreenStart start;
    TextAttributes now;
    PieceReader pieces(report);
    for (Piece piece{}; pieces.Next(piece);) {
        if (piece.kind == PieceKind::Colour) ApplyColourSequence(now, ColourParameters(piece));
        if (piece.kind == PieceKind::ClearScreen) start = {pieces.Position(), now};
    }
    return start;
}

void WriteScreen(std::string_view report, TextOutput& out) {
    ScreenStart start = FindScreenStart(report);
    ScreenText screen(out, start.attributes);
    PieceReader pieces(report.substr(start.offset));
    for (Piece piece{}; pieces.Next(piece);) {
        switch (piece.kind) {
            case PieceKind::Glyph:
                screen.Glyph(piece.bytes);
                break;
            case PieceKind::LineEnd:
                screen.LineEnd();
                break;
            case PieceKind::Colour:
                screen.Colour(piece);
                break;
            case PieceKind::ClearScreen:  // none after the start
            case PieceKind::Cursor:       // a page flows: it has no cursor to move
            case PieceKind::DisplayCode:
            case PieceKind::Dropped:
                break;
        }
    }
    screen.Finish();
}

}  // namespace

void RenderWebPage(std::string_view report, std::string_view title, TextOutput& out,
                   const PageHistory* history) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\""
        << PagePolicy(history != nullptr)
        << "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>";
    AppendEscaped(out, TitleText(title));
    out << "</title>\n<style>" << BulletinStyle() << "</style>\n";
    if (history) out << "<style>" << HistoryStyle() << "</style>\n";
    // The line break after <pre> is dropped by every HTML parser, so the block's own first
    // line (often empty after @CLS@) is kept.
    out << "</head>\n<body>\n<main>\n<pre>\n";
    WriteScreen(report, out);
    out << "</pre>\n";
    if (history) WriteHistorySections(*history, out);
    out << "</main>\n</body>\n</html>\n";
}

std::string RenderWebPage(std::string_view report, std::string_view title,
                          const PageHistory* history) {
    std::string page;
    TextOutput out(AppendTo(page));
    RenderWebPage(report, title, out, history);
    out.Flush();
    return page;
}

std::string TitleFromReportName(std::string_view path) {
    std::string_view name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    return std::string(dot == 0 || dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace marfin::view
