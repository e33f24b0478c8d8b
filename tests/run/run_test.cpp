// Whole runs of the marfin executable, as a sysop or a BBS event would start it: the
// console in both modes, exit statuses, the cause line, and the example BBS end to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "history/history_fixture.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::ScratchDirectory;
using test::WriteBytes;

// The blank before the line feed is part of the expected output. This is the form seen when
// standard output is captured; on a terminal, escape sequences are mixed in, so
// OnATerminalDrawsTheScreenAndResetsColours spells out its own text.
constexpr char kBanner[] = " MarrowfinchTallySheet v1.0  Oakmire Software \n";

// The banner is printed even when there is nothing to run. The console gets only the section
// number, which is also the exit status, while the cause goes to standard error.
TEST(Run, WithoutArgumentStopsInSectionOne) {
    ScratchDirectory dir;
    auto r = RunMarfin({}, dir.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "Error in section 1 \n");
    EXPECT_EQ(r.err,
              "marfin: no run parameters file named on the command line (usage: marfin FILE)\n");
}

TEST(Run, HelpAndVersionExitZero) {
    ScratchDirectory dir;
    for (const char* flag : {"--help", "-h"}) {
        auto help = RunMarfin({flag}, dir.Path());
        EXPECT_EQ(help.status, 0) << flag;
        // rfind with position 0 can match only at the very start, so this tests a prefix; the
        // version check below does the same.
        EXPECT_EQ(help.out.rfind("Usage: marfin [OPTION]... FILE\n", 0), 0u) << flag;
        // Walks the help text line by line: start is the first character of a line and end its
        // line feed, so end - start is the length without the line feed. Text after the last line
        // feed is not measured.
        for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // At most 79 characters, so that no line wraps on a terminal of 80 columns.
            EXPECT_LT(end - start, 80u) << help.out.substr(start, end - start);
        }
        EXPECT_NE(help.out.find("marfin(1)"), std::string::npos);
    }
    auto version = RunMarfin({"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("marfin 1.0.0", 0), 0u);
}

// Declared ahead of its definition because the next test uses it. The default log, one detail line
// of 3 messages for Chat, can stand only here: C++ does not allow the definition to repeat a
// default argument.
void SmallBbs(const std::string& log = test::ImportLog({test::DetailLine("Chat", 3)}));

// A command line that is none of the usage's forms: one line saying what was meant, then
// the usage, on standard error; nothing is read or written.
TEST(Run, AMisplacedOrUnknownOptionIsNamedWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        const char* cause;
    } cases[] = {
        {{"run.cfg", "--dry-run"},
         "marfin: '--dry-run' comes after the run parameters file 'run.cfg': options go before "
         "it\n"},
        {{"my", "run.cfg", "-h"},
         "marfin: '-h' comes after the run parameters file 'my run.cfg': options go before it\n"},
        {{"--dry-run", "run.cfg"}, "marfin: unknown option '--dry-run'\n"},
        {{"-x"}, "marfin: unknown option '-x'\n"},
    };
    // Words before a misplaced option are joined with blanks into one file name, as DOS command
    // lines allowed: "my", "run.cfg", "-h" is reported as coming after 'my run.cfg'. With
    // --dry-run in front there is no file name yet, so the option is called unknown instead.
    for (const Case& c : cases) {
        ScratchDirectory dir;
        SmallBbs();
        auto r = RunMarfin(c.args, dir.Path());
        EXPECT_EQ(r.status, 1) << c.cause;
        EXPECT_EQ(r.out, "") << c.cause;
        // Only the first line is compared exactly; the usage that follows is merely looked for, so
        // its wording can change without touching these cases.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.cause);
        EXPECT_NE(r.err.find("Usage: marfin [OPTION]... FILE\n"), std::string::npos) << c.cause;
        // The listing is just what SmallBbs made: no tally file, no metrics file and not even
        // marfin.lock, so the command line is refused before the directory is locked.
        EXPECT_EQ(test::Listing("."), "bbs/ gen/ run.cfg") << c.cause;
    }
}

// A small BBS in the scratch directory: bbs/ holds its files, gen/ the reports.
void SmallBbs(const std::string& log) {
    // The paths are relative, so a ScratchDirectory has to exist before the call. Chat belongs to
    // network Net, which is why its messages end up in Net.DAT.
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}, {"Main", "", false}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Small BBS"));
    WriteBytes("bbs/IMPORT.LOG", log);
    // An existing directory is no error here, so a test may call SmallBbs a second time to put
    // back or replace the files. The run needs gen/ beforehand: it does not create a missing
    // report directory but stops in section 22.
    fs::create_directory("gen");
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
}

TEST(Run, CompleteRunIsQuietOnStandardError) {
    ScratchDirectory dir;
    SmallBbs();
    auto r = RunMarfin({"run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kBanner) + "Working...\nDone...   \n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(test::Exists("gen/NEWMAIL.BBS"));
    EXPECT_TRUE(test::Exists("gen/NEWMAIL.ANS"));
    // The whole file is compared, so it must hold the one record for Chat with its 3 messages and
    // nothing else.
    EXPECT_EQ(ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "Chat", 3));
}

TEST(Run, FailuresExitWithTheirSectionAndSayWhy) {
    struct Case {
        const char* name;
        std::string config;  // the run parameters file
        int status;
        const char* cause;
    } cases[] = {
        {"missing file", "", 1,
         "cannot open run parameters file 'nope.cfg': No such file or directory{here}"},
        {"wrong system directory",
         test::RunParametersFile("bbs/", "bb/", "bbs/IMPORT.LOG", "gen/N"), 3,
         "cannot open system record file 'bb/SYSDAT1.DAT': No such file or directory{here} (line 2 "
         "of the run "
         "parameters names the system data directory 'bb/')"},
        {"configuration directory without separator",
         test::RunParametersFile("bbs", "bbs/", "bbs/IMPORT.LOG", "gen/N"), 4,
         "cannot open conference configuration file 'bbsMCONF.DAT': No such file or "
         "directory{here} (line 1 "
         "of the run parameters, 'bbs', does not end in a separator, so it became part of the file "
         "name)"},
        {"missing import log", test::RunParametersFile("bbs/", "bbs/", "bbs/NONE.LOG", "gen/N"), 6,
         "cannot open import log 'bbs/NONE.LOG': No such file or directory{here} (line 3 of the "
         "run parameters "
         "names the import log 'bbs/NONE.LOG')"},
        {"import log saved with LF line ends",
         test::RunParametersFile("bbs/", "bbs/", "bbs/LF.LOG", "gen/N"), 6,
         "import log 'bbs/LF.LOG': ends before header line 2 (it opens with six header lines; its "
         "lines "
         "end in LF alone, so it reads as one line: save it with CR LF line ends (unix2dos, or "
         ":set ff=dos "
         "in vim))"},
        {"run parameters saved with a byte order mark",
         "\xEF\xBB\xBF" + test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/N"), 4,
         "cannot open conference configuration file '\\xEF\\xBB\\xBFbbs/MCONF.DAT': No such file "
         "or "
         "directory{here} (line 1 of the run parameters begins with a UTF-8 byte order mark, the "
         "bytes EF BB BF "
         "that some Windows editors put first: save the file without it)"},
        {"drive letter", test::RunParametersFile("C:\\BBS\\", "bbs/", "bbs/IMPORT.LOG", "gen/N"), 4,
         "cannot open conference configuration file 'C:/BBS/MCONF.DAT': No such file or directory "
         "(drive "
         "letters have no meaning here: name the directory the Linux way, such as /srv/bbs/) (line "
         "1 of the "
         "run parameters names the conference-configuration directory 'C:\\BBS\\')"},
        {"missing report directory",
         test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "none/N"), 22,
         "cannot create plain report 'none/N.BBS': No such file or directory{here} (line 4 of the "
         "run parameters "
         "names the report base 'none/N')"},
    };
    // The directories of the run parameters are put before the file names as plain text, which
    // several causes explain to the sysop: 'bbs' without a separator gives 'bbsMCONF.DAT', and a
    // byte order mark becomes the first three bytes of the path. Each case gets a fresh directory,
    // so no stop can affect the next.
    for (const Case& c : cases) {
        ScratchDirectory dir;
        SmallBbs();
        // Written in every case, though one alone names it, and before the listing is taken, so
        // that it counts as one of the BBS's own files in the comparison at the end.
        WriteBytes("bbs/LF.LOG", "header 1\nheader 2\nheader 3\nheader 4\nheader 5\nheader 6\n");
        std::string before =
            test::Listing("bbs") + ReadBytes("bbs/MCONF.DAT") + ReadBytes("bbs/SYSDAT1.DAT");
        // An empty config means that no file is written for the name given. run.cfg from SmallBbs
        // is still there, so another name is needed to get a missing file.
        std::string cfg = c.config.empty() ? "nope.cfg" : "run.cfg";
        if (!c.config.empty()) WriteBytes(cfg, c.config);
        auto r = RunMarfin({cfg}, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.name;
        // Cuts the output from its last "Error" to the end, so what the run printed before it
        // stopped does not matter, but nothing may follow the error line. Should the word be
        // missing, substr throws and the test fails.
        EXPECT_EQ(r.out.substr(r.out.rfind("Error")),
                  "Error in section " + std::to_string(c.status) + " \n")
            << c.name;
        // WithHere fills in the {here} mark that some causes contain; the rest is compared to the
        // letter, so standard error holds this one line only.
        EXPECT_EQ(r.err, "marfin: " + test::WithHere(c.cause) + "\n") << c.name;
        EXPECT_EQ(test::Listing("bbs") + ReadBytes("bbs/MCONF.DAT") + ReadBytes("bbs/SYSDAT1.DAT"),
                  before)
            << c.name << ": the BBS's files are never changed";
    }
}

TEST(Run, AnotherRunInTheDirectoryStopsInSectionFiveTouchingNothing) {
    ScratchDirectory dir;
    SmallBbs();
    WriteBytes("Net.DAT", "last run's tally");
    // This must be the lock file the run itself uses. O_CREAT is needed because no run has made it
    // yet.
    int fd = ::open("marfin.lock", O_RDWR | O_CREAT, 0666);
    // The test holds the lock through its own open file, so the child's attempt conflicts with it
    // just as a second run's would.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is released only after this call returns, so the run has to give up at once: one
    // that waited for the lock would hang the test.
    auto r = RunMarfin({"run.cfg"}, dir.Path());
    ::close(fd);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "marfin: another marfin run is using this directory\n");
    EXPECT_EQ(ReadBytes("Net.DAT"), "last run's tally");
    EXPECT_EQ(test::Listing("gen"), "");
    // marfin.lock itself is still there after the close. What stops a run is a held lock, not the
    // presence of the file, so nothing has to be cleaned up after a run that died.
    EXPECT_EQ(RunMarfin({"run.cfg"}, dir.Path()).status, 0) << "the lock goes with the run";
}

// A run whose console cannot be written ends with 74, and its metrics file says so (before,
// it said the run had completed, section 0, and counted it as the last success).
TEST(Run, AConsoleThatCannotBeWrittenIsAFailure) {
    // The options are pasted into a shell command as text, so the second string ends in a blank to
    // keep m.prom apart from run.cfg.
    for (std::string options : {"", "--metrics m.prom "}) {
        ScratchDirectory dir;
        SmallBbs();
        // On Linux every write to /dev/full fails with "No space left on device". The exec
        // replaces the shell by marfin, so the status seen is marfin's own, and the quotes keep a
        // binary path with blanks in one piece.
        std::string command =
            std::string("exec '") + MARFIN_BINARY + "' " + options + "run.cfg >/dev/full";
        auto r = test::RunProgram("sh", {"-c", command}, dir.Path());
        EXPECT_EQ(r.status, 74) << options;
        EXPECT_EQ(r.err, "marfin: cannot write to standard output: No space left on device\n");
        if (options.empty()) continue;
        std::string metrics = ReadBytes("m.prom");
        // The line feed in front ties the match to the start of a line, so a comment line that
        // mentions the metric cannot satisfy it.
        EXPECT_NE(metrics.find("\nmarfin_last_run_section 74\n"), std::string::npos) << metrics;
        // The directory is new, so there is no earlier success whose time could rightly be shown:
        // the metric must be absent altogether.
        EXPECT_EQ(metrics.find("marfin_last_success_timestamp_seconds"), std::string::npos)
            << metrics;
    }
}

TEST(Run, ShortImportLogStopsInSectionEightAndKeepsEarlierRunsReports) {
    ScratchDirectory dir;
    SmallBbs("1\r\n2\r\n3\r\n4\r\n5\r\n");
    WriteBytes("gen/NEWMAIL.BBS", "previous");
    auto r = RunMarfin({"run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.err,
              "marfin: import log 'bbs/IMPORT.LOG': ends before header line 6 (it opens with six "
              "header lines)\n");
    EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), "previous");
}

TEST(Run, DosStyleRunParametersFindFilesWhateverTheirCase) {
    ScratchDirectory dir;
    SmallBbs();
    // After the two renames no path is spelled as the run parameters spell it, so the files can be
    // found only by ignoring case. The second rename has to use the directory's new name.
    fs::rename("bbs", "Bbs");
    fs::rename("Bbs/IMPORT.LOG", "Bbs/import.log");
    WriteBytes("Run.Cfg",
               test::RunParametersFile("BBS\\", "bbs\\", "BBS\\IMPORT.LOG", "GEN\\NEWMAIL"));
    auto r = RunMarfin({"  run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The reports land in the gen/ already there, and no second directory in another case takes
    // them.
    EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS");
}

// forkpty gives the child a pseudo-terminal as its standard streams, which puts marfin in its
// screen mode. It is started without arguments, so the shortest run there is, the stop in section
// 1, shows both the banner and an error.
TEST(Run, OnATerminalDrawsTheScreenAndResetsColours) {
    ScratchDirectory dir;
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // The child must never return into the test framework, or the remaining tests would run twice.
    // If execl fails, it leaves with 127, which the status check below tells apart from marfin's
    // 1. TERM is set and NO_COLOR removed so that the caller's environment cannot change the
    // drawing.
    if (pid == 0) {
        ::setenv("TERM", "xterm", 1);
        ::unsetenv("NO_COLOR");
        ::execl(MARFIN_BINARY, MARFIN_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string screen;
    char block[4096];
    // Ends at a result of 0 or less: on Linux, reading the master fails once the child has closed
    // its side, so an error is the normal end here. Reading comes before waitpid because a child
    // blocked on a full terminal buffer would never exit.
    for (ssize_t n; (n = ::read(master, block, sizeof block)) > 0;)
        screen.append(block, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Cursor home, clear screen, cursor to row 1 column 1, then black on cyan for the banner.
    std::size_t banner =
        screen.find("\x1b[H\x1b[2J\x1b[1;1H\x1b[0;30;46m MarrowfinchTallySheet v1.0 ");
    // Bright white on black. The carriage return is there because a terminal sends a line feed on
    // as CR LF.
    std::size_t error = screen.find("\x1b[0;97;40mError in section 1 \r");
    EXPECT_NE(banner, std::string::npos) << screen;
    EXPECT_NE(error, std::string::npos) << screen;
    EXPECT_LT(banner, error);
    // The search begins at the error line, so a reset earlier on the screen does not count;
    // without a final one the sysop's shell would go on in these colours.
    EXPECT_NE(screen.find("\x1b[0m", error), std::string::npos) << "attributes reset at the end";
}

// The example BBS at a fixed time, compared with its golden reports and tally files, with
// and without the options that add to a run: they change none of its files or its console.
TEST(Run, ExampleBbsMatchesItsGoldenFiles) {
    // Without faketime the clock cannot be fixed and the golden files could not match, so the test
    // is skipped rather than failed.
    if (std::system("command -v faketime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "faketime is not installed";
    struct Case {
        std::vector<std::string> options;
        // All that standard error may hold. The figures of the summary add up: 1049 shown, 56 for
        // names of no conference and 221 in tally files no box shows make the 1326 messages of the
        // log.
        const char* errors;
        const char* also_leaves = "";  // a file of the option's in the tally directory
    } cases[] = {
        {{}, ""},
        {{"--metrics", "marfin.prom"}, "", "marfin.prom"},
        {{"--history", "marfin.db"}, "", "marfin.db"},
        {{"--summary"},
         "marfin: summary: 1049 messages shown in 20 conferences of 5 networks; of 1326 "
         "messages in 64 detail lines, not shown: 56 for names of no conference, 221 in tally "
         "files no box shows; counted again in another box: 0\n"},
    };
    // Filled by the first case, which has no options, so that one must stay first: its output is
    // what the others are measured against.
    std::string console;
    for (const Case& c : cases) {
        ScratchDirectory dir;
        fs::copy(test::SourcePath("example/bbs"), "bbs", fs::copy_options::recursive);
        // The placeholder is taken out so that the listing of bbs/gen at the end holds the two
        // reports alone.
        fs::remove("bbs/gen/.keep");
        fs::copy(test::SourcePath("example/MARFIN.CFG"), "MARFIN.CFG");
        // faketime takes the time first, then the command with its arguments. Options are put in
        // before the file name, since marfin refuses them after it.
        std::vector<std::string> args = {"2026-12-23 14:05:00", MARFIN_BINARY};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("MARFIN.CFG");
        // The time given is read in the local zone, so TZ is fixed to get the same reports on
        // every machine.
        auto r = test::RunProgram("faketime", args, dir.Path(), {"TZ=UTC"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.errors);
        if (console.empty()) console = r.out;
        EXPECT_EQ(r.out, console) << "the console is the same with every option";
        test::ExpectGolden("example/NEWMAIL.BBS", ReadBytes("bbs/gen/NEWMAIL.BBS"));
        test::ExpectGolden("example/NEWMAIL.ANS", ReadBytes("bbs/gen/NEWMAIL.ANS"));
        for (const char* tally :
             {".DAT", "ByteNet.DAT", "HarborLi.DAT", "Harbor~1.DAT", "Local.DAT", "PineNet.DAT"}) {
            test::ExpectGolden(std::string("example/tally/") + tally, ReadBytes(tally));
        }
        // A set keeps the names in byte order, capitals before small letters, which is the order
        // of the expected listing. An option's file therefore falls into place by itself:
        // marfin.db before marfin.lock, marfin.prom after it.
        std::set<std::string> names = {".DAT",         "ByteNet.DAT", "HarborLi.DAT",
                                       "Harbor~1.DAT", "Local.DAT",   "MARFIN.CFG",
                                       "PineNet.DAT",  "bbs/",        "marfin.lock"};
        // An empty also_leaves, the default, adds no name.
        if (*c.also_leaves) names.insert(c.also_leaves);
        std::string listing;
        for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
        EXPECT_EQ(test::Listing("."), listing);
        EXPECT_EQ(test::Listing("bbs/gen"), "NEWMAIL.ANS NEWMAIL.BBS");
    }
}

// --summary and --metrics after runs that stop: what is known by then. A run whose
// recording fails has written its reports: both say so, and the summary why the history
// was not recorded in.
TEST(Run, TheSummaryLineSaysWhereARunStopped) {
    struct Case {
        const char* name;
        std::function<void()> spoil;  // what of the small BBS is taken away or changed
        const char* summary;
        bool per_network;  // the metrics have the boxes' figures
    } cases[] = {
        {"no import log", [] { fs::remove("bbs/IMPORT.LOG"); },
         "marfin: summary: stopped with status 6, no new reports; the import log was not read "
         "to its end\n",
         false},
        {"no report directory", [] { fs::remove_all("gen"); },
         "marfin: summary: stopped with status 22, no new reports; of 3 messages in 1 detail "
         "lines, not shown: 0 for names of no conference, 0 in tally files no box shows; "
         "counted again in another box: 0\n",
         false},
        {"a history whose recording fails",
         [] {
             // A row by hand where the next run's totals go: its insert fails.
             test::Sql("h.db",
                       "INSERT INTO run_networks SELECT max(run_id) + 1, 1, 1, 0, 0, 0 FROM runs");
         },
         "marfin: summary: 3 messages shown in 1 conferences of 1 networks; the history not "
         "recorded: cannot record the run in history 'h.db': UNIQUE constraint failed: "
         "run_networks.run_id, run_networks.network_id; of 3 messages in 1 detail lines, not "
         "shown: 0 for names of no conference, 0 in tally files no box shows; counted again in "
         "another box: 0\n",
         true},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        // The earlier run counts 1 message and the later one 3, so a 3 in the summary or the
        // metrics can come only from the run under test.
        SmallBbs(test::ImportLog({test::DetailLine("Chat", 1)}));
        ASSERT_EQ(RunMarfin({"--history", "h.db", "run.cfg"}, dir.Path()).status, 0);
        // Replaces the log by the one with 3 messages. It has to come before spoil, or it would
        // put back the import log or the gen/ that the case has taken away.
        SmallBbs();
        // The history case needs the first run as well: its statement takes the highest run_id and
        // adds 1, so with no run recorded there would be no number to build on.
        c.spoil();
        auto r = RunMarfin({"--summary", "--metrics", "m.prom", "--history", "h.db", "run.cfg"},
                           dir.Path());
        // The first line of standard error is the cause, which other tests compare. All after it
        // must be the summary and nothing more.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), c.summary) << c.name;
        std::string metrics = ReadBytes("m.prom");
        // Tested both ways: the figure must be there when per_network is true and absent when it
        // is false. The run without gen/ has read its 3 messages, as its summary says, yet gives
        // no figure per network because its reports were never written.
        EXPECT_EQ(metrics.find("marfin_messages{network=\"Net\"} 3\n") != std::string::npos,
                  c.per_network)
            << c.name << ":\n"
            << metrics;
        // The metrics file is written after a stop too, and its section is the same number as the
        // exit status.
        EXPECT_NE(metrics.find("marfin_last_run_section " + std::to_string(r.status) + "\n"),
                  std::string::npos)
            << c.name;
    }
}

}  // namespace
}  // namespace marfin
