// marfin-view's forms carried out, the bounded read of the report, the history's as-of
// date, and the error and signal trap.
#include "view/viewer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/version.h"
#include "history/history.h"
#include "platform/file.h"
#include "platform/path_walk.h"
#include "platform/stop_signal.h"
#include "run/exit_status.h"
#include "view/history_json.h"
#include "view/history_sections.h"
#include "view/page_file.h"
#include "view/period_files.h"
#include "view/preview.h"
#include "view/text_output.h"
#include "view/view_options.h"
#include "view/web_page.h"

namespace marfin::view {

namespace {

// The whole report, or Error for one larger than kLargestReport, found out before more
// than that is read.
std::string ReadReport(const std::string& path) {
    platform::File file = platform::File::Open(path, platform::OpenMode::Read, "report");
    auto refuse = [&](const std::string& size) {
        throw Error(Cause("cannot read report", path,
                          "it is " + size +
                              " bytes long, and marfin-view takes reports of up "
                              "to 16 MiB (a report of the largest board is under 1 MiB)"));
    };
    if (file.SizeAtOpen() > kLargestReport) refuse(std::to_string(file.SizeAtOpen()));
    // A file that grows after it is opened is read on until it passes the limit.
    std::string report = file.ReadToEnd(kLargestReport);
    if (report.size() > kLargestReport) refuse("over " + std::to_string(kLargestReport));
    return report;
}

// Standard output as a rendering's destination; a stop signal is seen between blocks.
TextOutput::Sink ToStream(std::FILE* out) {
    return [out](std::string_view block) {
        platform::ThrowIfStopRequested();
        std::fwrite(block.data(), 1, block.size(), out);
    };
}

// The date the history's figures are as of: --as-of, or the newest run's.
history::Date AsOfDate(const ViewOptions& options, const history::History& history) {
    if (options.as_of) {
        std::optional<history::Date> date = history::ParseDate(*options.as_of);
        if (!date) {
            throw Error(Cause("cannot take --as-of", *options.as_of,
                              "it is not a date of the form YYYY-MM-DD"));
        }
        return *date;
    }
    std::optional<history::Date> newest = history.Span().newest;
    if (!newest) throw Error(Cause("cannot show history", history.Path(), "it holds no run yet"));
    return *newest;
}

// A window's length in days: the option's value, from 1 to kMostDays, or the default.
constexpr int kMostDays = 3660;
int WindowDays(const std::optional<std::string>& given, const char* option, int default_days) {
    if (!given) return default_days;
    const std::string& text = *given;
    bool digits = !text.empty() && text.size() <= 4 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    int days = digits ? std::stoi(text) : 0;
    if (days < 1 || days > kMostDays) {
        throw Error(Cause(std::string("cannot take ") + option, text,
                          "it is not a number of days from 1 to " + std::to_string(kMostDays)));
    }
    return days;
}

// The page's history as of the as-of date, over the windows the options give.
PageHistory ReadShownHistory(const ViewOptions& options) {
    PageWindows windows{WindowDays(options.days, "--days", history::kWindowDays),
                        WindowDays(options.dormant_days, "--dormant-days", history::kDormantDays)};
    history::History history = history::History::OpenToRead(*options.history);
    return ReadPageHistory(history, AsOfDate(options, history), windows);
}

void ShowPage(const ViewOptions& options, TextOutput& text) {
    std::string report = ReadReport(options.report);
    std::optional<PageHistory> shown;
    if (options.history) shown = ReadShownHistory(options);
    const PageHistory* with = shown ? &*shown : nullptr;
    std::string title = options.title.value_or(TitleFromReportName(options.report));
    if (options.output) return WritePage(*options.output, report, title, with);
    RenderWebPage(report, title, text, with);
}

void Show(const ViewOptions& options, std::FILE* out) {
    TextOutput text(ToStream(out));
    switch (options.mode) {
        case ViewMode::Terminal:
            RenderForTerminal(ReadReport(options.report), text);
            break;
        case ViewMode::Page:
            ShowPage(options, text);
            break;
        case ViewMode::Bulletins: {
            history::History history = history::History::OpenToRead(*options.history);
            WritePeriodBulletins(history, options.period, AsOfDate(options, history), options.shown,
                                 *options.output);
            break;
        }
        case ViewMode::Json: {
            PageHistory shown = ReadShownHistory(options);
            if (options.output) {
                WriteJsonFile(*options.output, shown);
            } else {
                WriteHistoryJson(shown, text);
            }
            break;
        }
        case ViewMode::Csv:
            history::History::OpenToRead(*options.history)
                .WriteCsv([&text](std::string_view piece) { text << piece; });
            break;
    }
    text.Flush();
}

// The status once everything is written: 74 with its cause when out failed.
int FlushOutput(std::FILE* out, std::FILE* err) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return run::kComplete;
    std::fprintf(err, "marfin-view: cannot write standard output: %s\n", std::strerror(errno));
    return run::kConsoleFailed;
}

}  // namespace

int RunViewer(int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::string_view only = argc == 2 ? argv[1] : "";
    if (only == "--help") {
        std::fputs(kViewUsage, out);
        return FlushOutput(out, err);
    }
    if (only == "--version") {
        std::fprintf(out, "marfin-view %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
        return FlushOutput(out, err);
    }
    std::variant<ViewOptions, UsageError> parsed = ParseViewOptions(argc, argv);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(err, "marfin-view: %s\n", usage->cause.c_str());
        std::fputs(kViewUsage, err);
        return run::kUsageError;
    }
    const ViewOptions* options = &std::get<ViewOptions>(parsed);
    platform::WalkScope walks;  // the current directory's way up is looked at once
    try {
        Show(*options, out);
        platform::ThrowIfStopRequested();  // a stop that came after the last file operation
    } catch (const std::exception& e) {
        // What was being replaced is as it was, and its new file is gone, by now.
        if (int signal = platform::TakeStopSignal()) {
            if (options->mode == ViewMode::Terminal) std::fputs("\x1b[0m", out);  // colours back
            std::fflush(out);
            std::fprintf(err, "marfin-view: stopped by %s\n", platform::SignalName(signal).c_str());
            return run::kSignalBase + signal;
        }
        std::fprintf(err, "marfin-view: %s\n", e.what());
        return 1;
    }
    return FlushOutput(out, err);
}

}  // namespace marfin::view
