// marfin-view's command line: which of its forms it is, and what each option gave.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/usage_error.h"
#include "history/calendar.h"
#include "history/period.h"

namespace marfin::view {

enum class ViewMode {
    Terminal,   // marfin-view REPORT
    Page,       // --html REPORT, with the history's sections when --history is given
    Bulletins,  // --history FILE --period week|month -o BASE
    Json,       // --history FILE --json
    Csv,        // --history FILE --csv
};

struct ViewOptions {
    ViewMode mode = ViewMode::Terminal;
    std::string report;
    std::optional<std::string> output;  // -o: the page, or the bulletins' base
    std::optional<std::string> title;
    std::optional<std::string> history;
    std::optional<std::string> as_of;  // as given: read by AsOfDate
    history::PeriodKind period = history::PeriodKind::Week;
    history::PeriodShown shown = history::PeriodShown::LastComplete;  // --so-far: SoFar
    // --days and --dormant-days as given: read by WindowDays.
    std::optional<std::string> days, dormant_days;
};

// The options, or why the command line is not one of the usage's forms.
std::variant<ViewOptions, UsageError> ParseViewOptions(int argc, char** argv);

extern const char* const kViewUsage;

}  // namespace marfin::view
