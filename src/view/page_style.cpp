// The style sheets, written once from the VGA palette table, and their hashes. The page
// allows no style but these, by hash: after any change to a sheet, put its new hash (the
// browser test prints both) into kBulletinHash or kHistoryHash.
#include "view/page_style.h"

#include <string>

#include "view/html_text.h"

namespace marfin::view {

namespace {

constexpr std::string_view kBulletinHash = "'sha256-R5weCdwRxDBd9mDo1k2yb1gvietAxaQkdLmRzAYiGbo='";
constexpr std::string_view kHistoryHash = "'sha256-hftn4Qbz4JECBr9SdxJ1DEt2ZTi80B2WYym6TZu2rbE='";

constexpr std::string_view kPolicyStart =
    "default-src 'none'; base-uri 'none'; form-action 'none'; style-src ";

constexpr std::string_view kFonts =
    "\"DejaVu Sans Mono\",\"Liberation Mono\",\"Noto Sans Mono\",Menlo,Consolas,"
    "\"Courier New\",monospace";

// A sheet's text with each PC colour written {c0} (black) to {c15} (white) made the
// palette table's colour, and {fonts} the font list.
std::string Sheet(std::string_view text) {
    std::string sheet(text);
    auto replace = [&sheet](const std::string& mark, std::string_view with) {
        for (std::size_t at = sheet.find(mark); at != std::string::npos; at = sheet.find(mark, at))
            sheet.replace(at, mark.size(), with);
    };
    replace("{fonts}", kFonts);
    for (int colour = 0; colour < 16; ++colour) {
        replace("{c" + std::to_string(colour) + "}", ColourText(colour));
    }
    return sheet;
}

// The block is 80 columns of 16 px text, or as much smaller as a narrower page needs: 80
// columns of these fonts are at most 48.2 times the font size, so a 390 px wide phone
// shows 8 px text, all 80 columns on screen with a few pixels to spare. Browsers without
// container units keep 16 px and scroll the block sideways.
std::string BuildBulletinStyle() {
    std::string style = Sheet(
        "html{background:#1c1c1c}"
        "body{margin:0;padding:16px 0}"
        "main{overflow-x:auto;container-type:inline-size}"
        "pre{width:80ch;margin:0 auto;padding:0;background:{c0};color:{c7};font:16px/1 {fonts};"
        "font-size:min(16px,100cqw/49);white-space:pre}");
    for (const char* kind : {"f", "b"}) {
        for (int colour = 0; colour < 16; ++colour) {
            style += std::string(".") + kind + std::to_string(colour) +
                     (*kind == 'f' ? "{color:" : "{background:") + ColourText(colour) + "}";
        }
    }
    style +=
        ".k{animation:k 1s step-end infinite}"
        "@keyframes k{50%{color:transparent}}"
        "@media (prefers-reduced-motion:reduce){.k{animation:none}}";
    return style;
}

// Each section is a black panel framed in the bulletin's bright blue, headings bright
// yellow as in its boxes; a cause no longer seen is grey, a new conference marked green.
// The block and the panels share one column: as wide as the block, or as a table needs
// with the names in its cells wrapped, and never wider than the screen. A table wraps
// those names where the column is too narrow for them on one line, and one that cannot
// fit even so scrolls inside its own frame, with a scrollbar in the frame's blue that a
// phone shows too. On a phone the text gets smaller.
std::string BuildHistoryStyle() {
    return Sheet(
        "main{display:grid;grid-template-columns:minmax(0,min-content);justify-content:center}"
        "section{box-sizing:border-box;min-width:0;margin:16px 0 0;padding:4px 12px 8px;"
        "background:{c0};color:{c7};border:1px solid {c9};font:16px/1.4 {fonts}}"
        "h2{margin:4px 0 8px;font-size:1em;color:{c14}}"
        "h3{margin:12px 0 4px;font-size:1em;font-weight:normal;color:{c11}}"
        "p{margin:4px 0}"
        "strong{font-weight:normal;color:{c15}}"
        ".warn{border-color:{c12}}.warn h2{color:{c12}}"
        ".fix{color:{c10}}"
        ".new{color:{c10}}"
        "tr.fixed th{color:{c7}}"
        ".wide{overflow-x:auto}"
        ".wide::-webkit-scrollbar{height:8px;background:{c0}}"
        ".wide::-webkit-scrollbar-thumb{background:{c9}}"
        "@supports not selector(::-webkit-scrollbar){.wide{scrollbar-color:{c9} {c0}}}"
        "table{width:100%;border-collapse:collapse;margin:4px 0}"
        "caption{text-align:left;padding:0 0 4px}"
        "th,td{padding:0 0 0 2ch;text-align:right;white-space:nowrap;font-weight:normal}"
        "thead th,tbody th,.t{white-space:normal;overflow-wrap:break-word}"
        "tbody th.d{white-space:nowrap}"
        "th:first-child,td:first-child{padding-left:0}"
        "thead th{color:{c14};border-bottom:1px solid {c9};vertical-align:bottom}"
        "tbody th,tfoot th,.t{text-align:left}"
        "tbody th{color:{c15}}"
        "tfoot th,tfoot td{border-top:1px solid {c9};color:{c15}}"
        "figure{margin:8px 0}"
        "svg{display:block;width:100%;height:auto}"
        "ul{margin:4px 0;padding-left:2ch}"
        ".legend{display:flex;flex-wrap:wrap;gap:0 2ch;list-style:none;padding:0}"
        ".sw{display:inline-block;width:1ch;height:1ch;margin-right:1ch}"
        "@media (max-width:640px){section{margin:12px 4px 0;padding:4px 8px 8px;font-size:13px}"
        "th,td{padding-left:1ch}svg{font-size:24px}}");
}

}  // namespace

std::string_view BulletinStyle() {
    static const std::string style = BuildBulletinStyle();
    return style;
}

std::string_view HistoryStyle() {
    static const std::string style = BuildHistoryStyle();
    return style;
}

std::string_view PagePolicy(bool with_history) {
    static const std::string bulletin = std::string(kPolicyStart) + std::string(kBulletinHash);
    static const std::string history = bulletin + " " + std::string(kHistoryHash);
    return with_history ? history : bulletin;
}

}  // namespace marfin::view
