// The example queries of marfin(5), run with sqlite3 on a history recorded here (a small
// board from October to December 2026, a retention period of 30 days that folds
// October): each must run and print what the manual shows under it. With
// MARFIN_UPDATE_GOLDEN=1 the manual's outputs are written from the queries instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

using history::History;
using history::RunRecord;
using test::Mail;

void RecordTheExampleBoard(const std::string& path) {
    History history = History::Open(path, {std::chrono::milliseconds(5000), 30});
    auto run = [](const char* stamp, std::int64_t main, std::int64_t amiga, std::int64_t stars) {
        RunRecord r = test::RunOfMail(stamp, {{"Local", 1, "Main Board", main},
                                              {"ByteNet", 5, "Amiga Users", amiga},
                                              {"PineNet", 15, "Astronomy", stars}});
        r.unshown_files = {{".DAT", {""}, 2, test::TallyRecordBytes(29, "New Users", 2)}};
        return r;
    };
    history.Record(run("2026-10-05 03:00", 4, 9, 5));
    history.Record(run("2026-11-20 03:00", 3, 7, 2));
    RunRecord quiet = run("2026-12-20 03:00", 0, 12, 4);
    quiet.conferences.erase(quiet.conferences.begin());  // no line for Main Board
    quiet.networks[0] = {"Local", 5, 0, 0};
    history.Record(quiet);
    history.Record(run("2026-12-21 03:00", 0, 11, 3));
    RunRecord last = run("2026-12-23 03:00", 0, 13, 6);
    last.unshown_files.push_back(
        {"LOCAL.DAT", {"LOCAL"}, 1, test::TallyRecordBytes(28, "Trivia", 1)});
    history.Record(last);
    last.stamp = "2026-12-23 09:30";  // the same import log, tallied again
    history.Record(last);
}

// groff's escapes in the examples: "\-" for a hyphen, "\&" before a line's first dot.
std::string Unescaped(std::string text) {
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}
std::string Escaped(const std::string& text) {
    std::string out = text.rfind('.', 0) == 0 ? "\\&" : "";
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(HistoryManual, EveryExampleQueryPrintsWhatTheManualShows) {
    test::ScratchDirectory dir;
    RecordTheExampleBoard("history.db");
    const std::string path = test::SourcePath("docs/marfin.5");
    std::string manual = test::ReadBytes(path);
    const std::string start = "$ sqlite3 history.db \"";
    int examples = 0;
    for (std::size_t at = manual.find(start); at != std::string::npos;
         at = manual.find(start, at + 1)) {
        std::size_t query_end = manual.find("\"\n", at + start.size());
        ASSERT_NE(query_end, std::string::npos);
        std::string query = manual.substr(at + start.size(), query_end - at - start.size());
        for (std::size_t nl; (nl = query.find("\n    ")) != std::string::npos;)
            query.replace(nl, 5, " ");
        query = Unescaped(query);
        std::size_t shown_from = query_end + 2;
        std::size_t shown_to = manual.find(".RE\n", shown_from);
        ASSERT_NE(shown_to, std::string::npos);
        test::ProcessResult r = test::RunProgram("sqlite3", {"history.db", query}, dir.Path());
        EXPECT_EQ(r.status, 0) << query << ": " << r.err;
        EXPECT_NE(r.out, "") << query << ": the example shows nothing";
        std::string printed;
        for (std::size_t from = 0, nl; (nl = r.out.find('\n', from)) != std::string::npos;
             from = nl + 1) {
            printed += Escaped(r.out.substr(from, nl - from)) + "\n";
        }
        const char* update = std::getenv("MARFIN_UPDATE_GOLDEN");
        if (update && *update == '1') {
            manual.replace(shown_from, shown_to - shown_from, printed);
        } else {
            EXPECT_EQ(manual.substr(shown_from, shown_to - shown_from), printed) << query;
        }
        ++examples;
    }
    EXPECT_GE(examples, 6);
    const char* update = std::getenv("MARFIN_UPDATE_GOLDEN");
    if (update && *update == '1') test::WriteBytes(path, manual);
}

}  // namespace
}  // namespace marfin
