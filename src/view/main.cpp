// marfin-view: shows a .BBS or .ANS report on a UTF-8 terminal as a BBS caller sees it,
// or turns it into a web page for the board's web site.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "view/page_file.h"
#include "view/preview.h"
#include "view/web_page.h"

namespace {

constexpr const char* kUsage =
    "Usage: marfin-view REPORT\n"
    "       marfin-view --html REPORT [-o PAGE] [--title TEXT]\n"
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

void Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The status once everything is written: 74 with its cause when standard output failed.
int FlushStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "marfin-view: cannot write standard output: %s\n", std::strerror(errno));
    return 74;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return FlushStandardOutput();
    }
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    try {
        std::string report = marfin::platform::ReadWholeFile(options->report, "report");
        if (!options->html) {
            Write(marfin::view::RenderForTerminal(report));
        } else {
            std::string title =
                options->title.value_or(marfin::view::TitleFromReportName(options->report));
            std::string page = marfin::view::RenderWebPage(report, title);
            if (options->page) {
                marfin::view::ReplacePage(*options->page, page);
            } else {
                Write(page);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marfin-view: %s\n", e.what());
        return 1;
    }
    return FlushStandardOutput();
}
