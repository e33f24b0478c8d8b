// marfin-view's command as a whole: its version, the largest report it takes and the
// memory that takes, and a stop by SIGINT, SIGTERM or SIGHUP wherever it comes while a
// page is replaced.
#include "view/viewer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/fault_seam.h"
#include "platform/stop_signal.h"
#include "support/files.h"
#include "support/process.h"
#include "view/view_in_process.h"
#include "view/web_page.h"

namespace marfin::view {
namespace {

namespace fs = std::filesystem;

const char kReport[] = "\x1b[34m\xDA\xC4\xBF\r\n";

test::ProcessResult RunView(const std::vector<std::string>& args, const fs::path& cwd) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, cwd);
}

// Runs marfin-view under a small process that gives its peak memory, as the last line of
// standard error: a child's peak counts what its parent held when it forked, and this
// test process holds far more than marfin-view needs. The sanitizer build's quarantine of
// freed blocks (up to 256 MB) is kept small, so the figure is the program's own.
test::ProcessResult RunViewMeasured(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> command = {
        "-c",
        "import resource, subprocess, sys\n"
        "status = subprocess.run(sys.argv[1:]).returncode\n"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=sys.stderr)\n"
        "sys.exit(status)\n",
        MARFIN_VIEW_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    test::ProcessResult r = test::RunProgram(
        "python3", command, cwd, {"ASAN_OPTIONS=verify_asan_link_order=0:quarantine_size_mb=4"});
    std::size_t last = r.err.rfind('\n', r.err.size() - 2);
    last = last == std::string::npos ? 0 : last + 1;
    r.peak_kib = std::stol(r.err.substr(last));
    r.err.erase(last);
    return r;
}

TEST(Viewer, PrintsItsVersion) {
    test::ScratchDirectory dir;
    test::ProcessResult r = RunView({"--version"}, dir.Path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "marfin-view " + std::string(kVersion) + "\n");
    EXPECT_EQ(r.err, "");
    test::ProcessResult help = RunView({"--help"}, dir.Path());
    EXPECT_NE(help.out.find("marfin-view --help | --version"), std::string::npos) << help.out;
}

// A report of 16 MiB, the most that is taken, made of what costs the most to show: colour
// changes, markup characters and control strings that never end. The page is made and
// written a block at a time, so the run needs little more than the report itself; a byte
// more is refused before the report is read.
void WriteLargestReport(const char* path, std::size_t extra) {
    const std::string block = "\x1b[31mA\x1b[1;44mB\x1b]0;<&>\r\n\x1b[0m\xDB";
    std::ofstream out(path, std::ios::binary);
    std::size_t left = kLargestReport + extra;
    for (; left >= block.size(); left -= block.size()) out << block;
    out << block.substr(0, left);
}

std::string EndOf(const char* path, std::size_t count) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
    std::string end(count, '\0');
    in.read(end.data(), static_cast<std::streamsize>(count));
    return end;
}

TEST(Viewer, TakesReportsUpTo16MiBInBoundedMemory) {
    test::ScratchDirectory dir;
    WriteLargestReport("BIG.ANS", 0);
    ASSERT_EQ(fs::file_size("BIG.ANS"), kLargestReport);
    test::WriteBytes("www/stats.html", "old page");
    test::ProcessResult page =
        RunViewMeasured({"--html", "BIG.ANS", "-o", "www/stats.html"}, dir.Path());
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(EndOf("www/stats.html", 8), "</html>\n");
    std::uintmax_t page_size = fs::file_size("www/stats.html");
    EXPECT_GT(page_size, 2 * kLargestReport);
    EXPECT_LT(page.peak_kib, 80 * 1024);
    std::printf("peak memory for the page of a 16 MiB report: %ld KiB\n", page.peak_kib);

    WriteLargestReport("BIG.ANS", 1);
    test::ProcessResult refused =
        RunViewMeasured({"--html", "BIG.ANS", "-o", "www/stats.html"}, dir.Path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "marfin-view: cannot read report 'BIG.ANS': it is 16777217 bytes long, and "
              "marfin-view takes reports of up to 16 MiB (a report of the largest board is "
              "under 1 MiB)\n");
    EXPECT_LT(refused.peak_kib, page.peak_kib / 2) << "refused before it is read";
    EXPECT_EQ(fs::file_size("www/stats.html"), page_size);
    EXPECT_EQ(test::Listing("www"), "stats.html");
}

// In-process runs of marfin-view -o that raise a stop signal once before the 1st, 2nd, ...
// file operation, until a run no longer meets it; with unnamed files and without. The
// run stops at its next file operation (or at its end) with 128 plus the signal's number,
// the old page as it was or the complete new one, and no other file beside it.
struct StoppedView {
    int status;
    std::string errors;
    bool raised;
};

StoppedView RunViewStoppedAt(int k, int signal_number, bool unnamed) {
    int seen = 0;
    bool raised = false;
    InProcessRun run =
        RunViewerHere({"--html", "N.ANS", "-o", "www/stats.html"},
                      [&](platform::FileOp op, std::string_view path) {
                          if (!unnamed && op == platform::FileOp::Open && path == "www/stats.html")
                              return EOPNOTSUPP;
                          if (++seen == k) {
                              raised = true;
                              ::raise(signal_number);
                          }
                          return 0;
                      });
    return {run.status, run.err, raised};
}

TEST(Viewer, AStopSignalLeavesTheOldPageOrTheNewOneAndNoTemporaryFile) {
    const std::string new_page = RenderWebPage(kReport, "N");
    int stops = 0;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool unnamed : {true, false}) {
            for (int k = 1;; ++k) {
                test::ScratchDirectory dir;
                test::WriteBytes("N.ANS", kReport);
                test::WriteBytes("www/stats.html", "old page");
                StoppedView run = RunViewStoppedAt(k, signal_number, unnamed);
                std::string where = platform::SignalName(signal_number) + " before operation " +
                                    std::to_string(k) + (unnamed ? "" : ", no unnamed files");
                if (!run.raised) {
                    EXPECT_EQ(run.status, 0) << where << ": " << run.errors;
                    EXPECT_EQ(test::ReadBytes("www/stats.html"), new_page) << where;
                    break;
                }
                ++stops;
                EXPECT_EQ(run.status, 128 + signal_number) << where;
                EXPECT_EQ(run.errors,
                          "marfin-view: stopped by " + platform::SignalName(signal_number) + "\n")
                    << where;
                std::string page = test::ReadBytes("www/stats.html");
                EXPECT_TRUE(page == "old page" || page == new_page) << where;
                EXPECT_EQ(test::Listing("www"), "stats.html") << where << ": temporary file left";
            }
        }
    }
    EXPECT_GT(stops, 30);
}

}  // namespace
}  // namespace marfin::view
