// The forms of the command line, each option allowed only in the forms that use it.
#include "view/view_options.h"

#include <string_view>

namespace marfin::view {

const char* const kViewUsage =
    "Usage: marfin-view REPORT\n"
    "       marfin-view --html REPORT [-o PAGE] [--title TEXT]\n"
    "                   [--history FILE [--as-of DATE] [--days N] [--dormant-days N]]\n"
    "       marfin-view --history FILE --json [--as-of DATE] [--days N]\n"
    "                   [--dormant-days N] [-o FILE]\n"
    "       marfin-view --history FILE --period week|month [--so-far] [--as-of DATE]\n"
    "                   -o BASE\n"
    "       marfin-view --history FILE --csv\n"
    "       marfin-view --help | --version\n"
    "Show a marfin report (.BBS or .ANS, code page 437) on a UTF-8 terminal as a\n"
    "BBS caller would see it, or write it as a web page (to PAGE, else to standard\n"
    "output), with the mail history's trends of the last N days (30) below it, or\n"
    "those trends as JSON; write the bulletins (BASE.BBS and BASE.ANS) of the last\n"
    "complete week or month, or of the one so far, from the history; or write the\n"
    "history as CSV. DATE is YYYY-MM-DD, by default the newest run's. See\n"
    "marfin-view(1).\n";

namespace {

struct Given {
    bool html = false, csv = false, period = false, json = false;
    bool report = false;
};

std::optional<history::PeriodKind> PeriodNamed(std::string_view name) {
    if (name == "week") return history::PeriodKind::Week;
    if (name == "month") return history::PeriodKind::Month;
    return std::nullopt;
}

// Which form the options make, or nothing.
std::optional<ViewMode> ModeOf(const Given& given, const ViewOptions& o) {
    int forms = given.html + given.csv + given.period + given.json;
    if (forms > 1) return std::nullopt;
    bool windows = o.days || o.dormant_days;  // the page's and the document's only
    bool so_far = o.shown == history::PeriodShown::SoFar;
    if (so_far && !given.period) return std::nullopt;
    if (given.html) {
        if (!given.report || ((o.as_of || windows) && !o.history)) return std::nullopt;
        return ViewMode::Page;
    }
    if (given.json) {
        if (given.report || !o.history || o.title) return std::nullopt;
        return ViewMode::Json;
    }
    if (windows) return std::nullopt;
    if (given.period) {
        if (given.report || !o.history || !o.output || o.title) return std::nullopt;
        return ViewMode::Bulletins;
    }
    if (given.csv) {
        if (given.report || !o.history || o.output || o.title || o.as_of) return std::nullopt;
        return ViewMode::Csv;
    }
    if (!given.report || o.output || o.title || o.history || o.as_of) return std::nullopt;
    return ViewMode::Terminal;
}

}  // namespace

std::optional<ViewOptions> ParseViewOptions(int argc, char** argv) {
    ViewOptions options;
    Given given;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--html") {
            given.html = true;
        } else if (arg == "--csv") {
            given.csv = true;
        } else if (arg == "--json") {
            given.json = true;
        } else if (arg == "--so-far") {
            options.shown = history::PeriodShown::SoFar;
        } else if (arg == "--days" && has_value) {
            options.days = argv[++i];
        } else if (arg == "--dormant-days" && has_value) {
            options.dormant_days = argv[++i];
        } else if (arg == "-o" && has_value) {
            options.output = argv[++i];
        } else if (arg == "--title" && has_value) {
            options.title = argv[++i];
        } else if (arg == "--history" && has_value) {
            options.history = argv[++i];
        } else if (arg == "--as-of" && has_value) {
            options.as_of = argv[++i];
        } else if (arg == "--period" && has_value) {
            std::optional<history::PeriodKind> kind = PeriodNamed(argv[++i]);
            if (!kind) return std::nullopt;
            options.period = *kind;
            given.period = true;
        } else if (!given.report && (arg.empty() || arg[0] != '-')) {
            options.report = arg;
            given.report = true;
        } else {
            return std::nullopt;
        }
    }
    std::optional<ViewMode> mode = ModeOf(given, options);
    if (!mode) return std::nullopt;
    options.mode = *mode;
    return options;
}

}  // namespace marfin::view
