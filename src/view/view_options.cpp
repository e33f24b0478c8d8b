// The forms of the command line, each option allowed only in the forms that use it.
#include "view/view_options.h"

#include <string_view>
#include <utility>

#include "common/error.h"

namespace marfin::view {

// RunViewer prints this text to standard output for a lone --help, and to the error stream below
// the cause of a usage error. The forms it lists must stay in step with kForms, and its default of
// 30 days is plain text, kept apart from the constant the viewer passes to WindowDays. The
// header's extern declaration is what makes this const pointer visible outside the file.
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

// Tracks what ViewOptions alone cannot tell: its period is Week even when no --period came, and a
// report given as an empty argument looks the same as none.
struct Given {
    bool html = false, csv = false, period = false, json = false;
    bool report = false;
};

// The match is exact, so "Week" or "weeks" gives nullopt, which ParseViewOptions turns into a
// usage error.
std::optional<history::PeriodKind> PeriodNamed(std::string_view name) {
    if (name == "week") return history::PeriodKind::Week;
    if (name == "month") return history::PeriodKind::Month;
    return std::nullopt;
}

// How a form of the command line takes an option.
enum class Use { Needed, Allowed, Refused };

// Each form, as causes name it, and what it does with the report and each option.
struct Form {
    ViewMode mode;
    const char* name;
    // One rule, windows, covers both --days and --dormant-days.
    Use report, output, title, history, as_of, windows, so_far;
};
// Rows are filled by position in the order of Form's fields, and since seven of those share one
// type, two swapped values would still compile. In the '--json' row, for instance, report is
// Refused, output Allowed, title Refused and history Needed.
constexpr Form kForms[] = {
    {ViewMode::Page, "'--html'", Use::Needed, Use::Allowed, Use::Allowed, Use::Allowed,
     Use::Allowed, Use::Allowed, Use::Refused},
    {ViewMode::Json, "'--json'", Use::Refused, Use::Allowed, Use::Refused, Use::Needed,
     Use::Allowed, Use::Allowed, Use::Refused},
    {ViewMode::Bulletins, "'--period'", Use::Refused, Use::Needed, Use::Refused, Use::Needed,
     Use::Allowed, Use::Refused, Use::Allowed},
    {ViewMode::Csv, "'--csv'", Use::Refused, Use::Refused, Use::Refused, Use::Needed, Use::Refused,
     Use::Refused, Use::Refused},
    {ViewMode::Terminal, "the terminal view (no '--html', '--json', '--period' or '--csv')",
     Use::Needed, Use::Refused, Use::Refused, Use::Refused, Use::Refused, Use::Refused,
     Use::Refused},
};

const Form& FormOf(ViewMode mode) {
    for (const Form& form : kForms) {
        if (form.mode == mode) return form;
    }
    // Each ViewMode has a row, so this return is not reached; a new mode without one would be
    // checked by the rules of '--html'.
    return kForms[0];
}

// Which form the options make, or why they make none.
std::variant<ViewMode, UsageError> ModeOf(const Given& given, const ViewOptions& o) {
    // Each bool adds as 0 or 1, so --html with --json makes 2 and is refused, while --html given
    // twice still makes 1.
    if (given.html + given.json + given.csv + given.period > 1) {
        return UsageError{
            "'--html', '--json', '--period' and '--csv' are forms of their own: give one"};
    }
    ViewMode mode = given.html     ? ViewMode::Page
                    : given.json   ? ViewMode::Json
                    : given.period ? ViewMode::Bulletins
                    : given.csv    ? ViewMode::Csv
                                   : ViewMode::Terminal;
    const Form& form = FormOf(mode);
    // The order here decides which cause is reported when several apply: "--csv -o x" is told that
    // '-o' does not go with '--csv' before the missing '--history' is noticed. SoFar is not the
    // default of shown, so finding it means --so-far was given.
    const struct {
        Use use;
        bool given;
        const char* what;
    } taken[] = {
        {form.report, given.report, "a REPORT"},
        {form.output, o.output.has_value(), "'-o'"},
        {form.title, o.title.has_value(), "'--title'"},
        {form.history, o.history.has_value(), "'--history'"},
        {form.as_of, o.as_of.has_value(), "'--as-of'"},
        {form.windows, o.days.has_value(), "'--days'"},
        {form.windows, o.dormant_days.has_value(), "'--dormant-days'"},
        {form.so_far, o.shown == history::PeriodShown::SoFar, "'--so-far'"},
    };
    for (const auto& option : taken) {
        if (option.use == Use::Needed && !option.given) {
            return UsageError{std::string(form.name) + " needs " + option.what};
        }
        if (option.use == Use::Refused && option.given) {
            return UsageError{std::string(option.what) + " does not go with " + form.name};
        }
    }
    // This matters for '--html', the one form where the history is optional but these options are
    // allowed: "--html r.bbs --days 7" passes the table and is stopped here. The other forms
    // either need '--history' or refuse these options.
    for (const auto& [given_option, what] :
         {std::pair{o.as_of.has_value(), "'--as-of'"}, std::pair{o.days.has_value(), "'--days'"},
          std::pair{o.dormant_days.has_value(), "'--dormant-days'"}}) {
        if (given_option && !o.history) return UsageError{std::string(what) + " needs '--history'"};
    }
    return mode;
}

}  // namespace

// Arguments are read left to right and the first bad one ends the parse. A repeated option keeps
// its last value, but a second REPORT is an error. Dates and day counts stay as text, to be
// checked when they are used.
std::variant<ViewOptions, UsageError> ParseViewOptions(int argc, char** argv) {
    ViewOptions options;
    Given given;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool has_value = i + 1 < argc;
        // This one check keeps every argv[++i] below within the arguments, so a new option with a
        // value must be listed here too. The value is taken whatever it looks like: "-o --html"
        // names the output "--html".
        bool takes_value = arg == "-o" || arg == "--title" || arg == "--history" ||
                           arg == "--as-of" || arg == "--period" || arg == "--days" ||
                           arg == "--dormant-days";
        if (takes_value && !has_value) {
            return UsageError{"'" + std::string(arg) + "' needs a value"};
        }
        if (arg == "--html") {
            given.html = true;
        } else if (arg == "--csv") {
            given.csv = true;
        } else if (arg == "--json") {
            given.json = true;
        } else if (arg == "--so-far") {
            options.shown = history::PeriodShown::SoFar;
        } else if (arg == "--days") {
            options.days = argv[++i];
        } else if (arg == "--dormant-days") {
            options.dormant_days = argv[++i];
        } else if (arg == "-o") {
            options.output = argv[++i];
        } else if (arg == "--title") {
            options.title = argv[++i];
        } else if (arg == "--history") {
            options.history = argv[++i];
        } else if (arg == "--as-of") {
            options.as_of = argv[++i];
        } else if (arg == "--period") {
            std::optional<history::PeriodKind> kind = PeriodNamed(argv[++i]);
            if (!kind) {
                // The index has already moved on to the value, so argv[i] is the rejected word and
                // not "--period".
                return UsageError{"'--period' takes week or month, not '" + Printable(argv[i]) +
                                  "'"};
            }
            options.period = *kind;
            given.period = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends here too, as does --help beside other arguments, since RunViewer
            // answers it only when it stands alone.
            return UsageError{"unknown option '" + Printable(arg) + "'"};
        } else if (given.report) {
            return UsageError{"'" + Printable(arg) + "' is a second REPORT after '" +
                              Printable(options.report) + "': marfin-view takes one"};
        } else {
            options.report = arg;
            given.report = true;
        }
    }
    // Combinations are judged only after the last argument, so options may come in any order.
    std::variant<ViewMode, UsageError> mode = ModeOf(given, options);
    if (const UsageError* usage = std::get_if<UsageError>(&mode)) return *usage;
    options.mode = std::get<ViewMode>(mode);
    return options;
}

}  // namespace marfin::view
