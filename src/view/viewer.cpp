// marfin-view's options, the bounded read of the report, and the error and signal trap.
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
#include "platform/file.h"
#include "platform/stop_signal.h"
#include "run/exit_status.h"
#include "view/page_file.h"
#include "view/preview.h"
#include "view/text_output.h"
#include "view/web_page.h"

namespace marfin::view {

namespace {

constexpr const char* kUsage =
    "Usage: marfin-view REPORT\n"
    "       marfin-view --html REPORT [-o PAGE] [--title TEXT]\n"
    "       marfin-view --help | --version\n"
    "Show a marfin report (.BBS or .ANS, code page 437) on a UTF-8 terminal as a\n"
    "BBS caller would see it, or write it as a web page (to PAGE, else to standard\n"
    "output). See marfin-view(1).\n";

struct Options {
    bool html = false;
    std::string report;
    std::optional<std::string> page, title;
};

// The options, or nothing when the command line is not one of the usage's forms.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    bool have_report = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--html") {
            options.html = true;
        } else if (arg == "-o" && has_value) {
            options.page = argv[++i];
        } else if (arg == "--title" && has_value) {
            options.title = argv[++i];
        } else if (!have_report && (arg.empty() || arg[0] != '-')) {
            options.report = arg;
            have_report = true;
        } else {
            return std::nullopt;
        }
    }
    bool html_only = !options.html && (options.page || options.title);
    if (!have_report || html_only) return std::nullopt;
    return options;
}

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
    // One read of the length seen at open and a byte more; a file that grows is read on
    // until it passes the limit.
    std::string report(static_cast<std::size_t>(file.SizeAtOpen()) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        std::size_t n = file.Read(report.data() + have, report.size() - have);
        if (n == 0) break;
        have += n;
        if (have > kLargestReport) refuse("over " + std::to_string(kLargestReport));
        if (have == report.size()) report.resize(std::min(report.size() * 2, kLargestReport + 1));
    }
    report.resize(have);
    return report;
}

// Standard output as a rendering's destination; a stop signal is seen between blocks.
TextOutput::Sink ToStream(std::FILE* out) {
    return [out](std::string_view block) {
        platform::ThrowIfStopRequested();
        std::fwrite(block.data(), 1, block.size(), out);
    };
}

void Show(const Options& options, std::FILE* out) {
    std::string report = ReadReport(options.report);
    TextOutput text(ToStream(out));
    if (!options.html) {
        RenderForTerminal(report, text);
    } else {
        std::string title = options.title.value_or(TitleFromReportName(options.report));
        if (options.page) return WritePage(*options.page, report, title);
        RenderWebPage(report, title, text);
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
        std::fputs(kUsage, out);
        return FlushOutput(out, err);
    }
    if (only == "--version") {
        std::fprintf(out, "marfin-view %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
        return FlushOutput(out, err);
    }
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, err);
        return 1;
    }
    try {
        Show(*options, out);
        platform::ThrowIfStopRequested();  // a stop that came after the last file operation
    } catch (const std::exception& e) {
        // What was being replaced is as it was, and its new file is gone, by now.
        if (int signal = platform::TakeStopSignal()) {
            if (!options->html) std::fputs("\x1b[0m", out);  // the terminal's colours back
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
