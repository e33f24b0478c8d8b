// marfin-view --html as the sysop's event script runs it: the page goes to stdout or
// replaces PAGE whole, by the rules of a web page's replacement; bad input gives one cause
// line and leaves the old page as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fault_seam.h"
#include "support/files.h"
#include "support/process.h"
#include "view/page_file.h"
#include "view/web_page.h"

namespace marfin::view {
namespace {

namespace fs = std::filesystem;

// A blue colour sequence, three PC box-drawing bytes (┌─┐) and a CRLF. The bytes are no valid
// UTF-8, so a page matches only when they were converted. There is no zero byte among them, so the
// conversion from const char* to std::string keeps the whole report.
const char kReport[] = "\x1b[34m\xDA\xC4\xBF\r\n";

// The tests pass relative paths such as gen/N.ANS, which the program resolves against cwd. The
// same spelling then turns up in its messages, and the cases below can match it.
test::ProcessResult RunView(const std::vector<std::string>& args, const fs::path& cwd) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, cwd);
}

// The mask drops the file type bits, so the result compares directly with a mode such as 0640.
// stat follows links. When it fails, the test is marked failed and the zeroed struct gives 0.
unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(WebPageCommand, WritesThePageToStandardOutputOrReplacesPage) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir.Path() / "gen/NEWMAIL.ANS", kReport);
    test::ProcessResult out = RunView({"--html", "gen/NEWMAIL.ANS"}, dir.Path());
    EXPECT_EQ(out.status, 0) << out.err;
    // Without --title the page is titled by the report's name, less its directory and extension:
    // gen/NEWMAIL.ANS gives NEWMAIL.
    EXPECT_EQ(out.out, RenderWebPage(kReport, "NEWMAIL"));
    EXPECT_EQ(out.err, "");

    test::WriteBytes(dir.Path() / "www/stats.html", "old page");
    // 0640 is not what a new page gets under the common mask 022 (0644), so finding it again
    // afterwards shows that the mode came from the old page.
    fs::permissions(dir.Path() / "www/stats.html", fs::perms(0640));
    test::ProcessResult to_page =
        RunView({"--html", "gen/NEWMAIL.ANS", "-o", "www/stats.html", "--title", "Mail <today>"},
                dir.Path());
    EXPECT_EQ(to_page.status, 0) << to_page.err;
    EXPECT_EQ(to_page.out, "");
    EXPECT_EQ(test::ReadBytes(dir.Path() / "www/stats.html"),
              RenderWebPage(kReport, "Mail <today>"));
    EXPECT_EQ(ModeOf(dir.Path() / "www/stats.html"), 0640u);
    // The listing shows dot files too, so a temporary file left beside the page would fail this.
    EXPECT_EQ(test::Listing(dir.Path() / "www"), "stats.html");
}

TEST(WebPageCommand, BadInputLeavesTheOldPageUntouched) {
    // The first four cases are well-formed command lines that fail on a file, the other five
    // cannot be parsed. Only the latter set usage.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* cause;   // part of the first line on standard error
        bool usage = false;  // a command line of no form: the usage follows the cause
    } cases[] = {
        {"missing report", {"--html", "NOPE.ANS", "-o", "www/stats.html"}, "NOPE.ANS"},
        {"report is a directory", {"--html", "gen", "-o", "www/stats.html"}, "directory"},
        {"page in a missing directory",
         {"--html", "gen/N.ANS", "-o", "none/p.html"},
         "none/p.html"},
        {"page is a directory", {"--html", "gen/N.ANS", "-o", "www"}, "not a regular file"},
        {"-o without --html", {"gen/N.ANS", "-o", "www/stats.html"}, "'-o' does not go with", true},
        {"-o without its page", {"--html", "gen/N.ANS", "-o"}, "'-o' needs a value", true},
        {"unknown option", {"--html", "--colour", "gen/N.ANS"}, "unknown option '--colour'", true},
        {"two reports", {"--html", "gen/N.ANS", "gen/N.ANS"}, "a second REPORT", true},
        {"no report", {"--html"}, "'--html' needs a REPORT", true},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so that a page damaged by one cannot fail the next.
        test::ScratchDirectory dir;
        test::WriteBytes(dir.Path() / "gen/N.ANS", kReport);
        test::WriteBytes(dir.Path() / "www/stats.html", "old page");
        test::ProcessResult r = RunView(c.args, dir.Path());
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.name << ": " << r.err;
        // The cause on one line, then, for a command line of no form, the usage.
        EXPECT_EQ(r.err.rfind("marfin-view: ", 0), 0u) << c.name << ": " << r.err;
        // Without a line end in the output, find gives npos, and adding 1 wraps to 0. after_cause
        // is then the whole output, which fails the checks below unless it is empty, so a cause
        // without its newline is caught too.
        std::string after_cause = r.err.substr(r.err.find('\n') + 1);
        // Compared with the flag, not just tested: a usage text after a mere file error fails as
        // surely as a missing one after a bad command line.
        EXPECT_EQ(after_cause.rfind("Usage: marfin-view", 0) == 0, c.usage)
            << c.name << ": " << r.err;
        if (!c.usage) {
            EXPECT_EQ(after_cause, "") << c.name;
        }
        EXPECT_EQ(r.out, "") << c.name;
        // Checked also for the cases that never name this page. With -o www it shows that the
        // directory and its contents survived.
        EXPECT_EQ(test::ReadBytes(dir.Path() / "www/stats.html"), "old page") << c.name;
        EXPECT_EQ(test::Listing(dir.Path() / "www"), "stats.html") << c.name;
    }
}

TEST(WebPageCommand, AFullStandardOutputIsReported) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir.Path() / "N.ANS", kReport);
    // The shell is here for the redirection: on Linux each write to /dev/full fails with ENOSPC. A
    // shell ends with the status of its last command, so marfin-view's own status comes through.
    test::ProcessResult r = test::RunProgram(
        "sh", {"-c", std::string(MARFIN_VIEW_BINARY) + " --html N.ANS >/dev/full"}, dir.Path());
    EXPECT_EQ(r.status, 74);
    EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
}

// Each file operation of a page's replacement failing in turn, with unnamed files and
// without: the old page stays (or, when the directory's sync fails, the new one), and no
// temporary file is left beside it.
TEST(WritePage, AFailingStepLeavesTheOldPage) {
    using platform::FileOp;
    // Counts the injected faults over all passes, for the check at the end.
    int faults = 0;
    for (bool unnamed : {true, false}) {
        for (FileOp failing : {FileOp::Probe, FileOp::Open, FileOp::List, FileOp::Write,
                               FileOp::Chown, FileOp::Sync, FileOp::Link, FileOp::Rename}) {
            // Fails the k-th call of one operation, then the next, until a pass makes fewer than k
            // such calls and so runs without a fault. An operation called twice is failed at k = 1
            // and k = 2; at k = 3 seen stops at 2, the write must succeed and the loop ends. No
            // call count has to be kept up to date here.
            for (int k = 1;; ++k) {
                test::ScratchDirectory dir;
                test::WriteBytes("www/stats.html", "old page");
                // Shaped like a temporary file of WritePage, to see what becomes of an old
                // leftover when the run that meets it fails as well.
                test::WriteBytes("www/.marfin-page.K0ZQ7", "left by a killed run");
                int seen = 0;
                platform::SetFaultHook([&](FileOp op, std::string_view path) {
                    // EOPNOTSUPP is how a file system without unnamed files answers, so WritePage
                    // has to go on with a named one. This stands before the counting: the refusal
                    // is no injected fault and does not raise seen. The path is compared as text
                    // with the one given to WritePage.
                    if (!unnamed && op == FileOp::Open && path == "www/stats.html")
                        return EOPNOTSUPP;
                    // seen rises only for the operation under test. Just the k-th call fails;
                    // later ones, such as those of the clean-up, go through.
                    return op == failing && ++seen == k ? EIO : 0;
                });
                bool threw = false;
                try {
                    WritePage("www/stats.html", "new page", "t");
                } catch (const std::exception&) {
                    threw = true;
                }
                // The hook refers to seen and k of this pass, so it must be gone before they are.
                // Catching the exception above makes sure that this line is reached.
                platform::SetFaultHook(nullptr);
                if (seen < k) {
                    EXPECT_FALSE(threw);
                    break;
                }
                ++faults;
                std::string where = "operation " + std::to_string(static_cast<int>(failing)) +
                                    " #" + std::to_string(k) +
                                    (unnamed ? "" : ", no unnamed files");
                EXPECT_TRUE(threw) << where << ": a fault that fired stops the page";
                // Only the directory's sync comes after the rename: the new page stands.
                std::string page = test::ReadBytes("www/stats.html");
                EXPECT_TRUE(page == "old page" || page == RenderWebPage("new page", "t")) << where;
                // Holds both ways: the first sync comes before the rename and must leave the old
                // page, a later one must leave the new page although the call threw.
                EXPECT_EQ(page == "old page", failing != FileOp::Sync || k == 1) << where;
                std::string listing = test::Listing("www");
                // The planted leftover may still be there if the fault struck before it was
                // removed. Any other name would be a temporary file of this run.
                EXPECT_TRUE(listing == "stats.html" || listing == ".marfin-page.K0ZQ7 stats.html")
                    << where << ": " << listing;
            }
        }
    }
    // Guards against a test that checks nothing: were the hook never called, each operation would
    // end at k = 1 with seen at 0 and pass.
    EXPECT_GT(faults, 12);
}

TEST(WritePage, ANewPageGetsTheUsualModeAndAReplacedOneKeepsItsMode) {
    test::ScratchDirectory dir;
    fs::path page = dir.Path() / "stats.html";
    // The mask belongs to the whole process, so it is fixed for the expected 0644 (0666 without
    // 022) and put back for the tests that follow.
    mode_t old_mask = ::umask(022);
    WritePage(page.string(), "first", "t");
    EXPECT_EQ(ModeOf(page), 0644u);
    // 0604 cannot result from 0666 under mask 022, so it must have been taken from the replaced
    // page.
    fs::permissions(page, fs::perms(0604));
    WritePage(page.string(), "second", "t");
    ::umask(old_mask);
    EXPECT_EQ(ModeOf(page), 0604u);
    EXPECT_EQ(test::ReadBytes(page), RenderWebPage("second", "t"));
}

TEST(WritePage, ALinkedPageIsReplacedAtItsTarget) {
    struct Case {
        const char* name;
        bool target_exists;
    } cases[] = {{"link to a page", true}, {"dangling link", false}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        if (c.target_exists) test::WriteBytes(dir.Path() / "site/stats.html", "old page");
        // For the dangling link the target's directory must exist, with only the file missing. In
        // the other case this does nothing.
        fs::create_directories(dir.Path() / "site");
        fs::create_directories(dir.Path() / "www");
        // A relative target counts from the link's own directory, www, and so means
        // site/stats.html.
        fs::create_symlink("../site/stats.html", dir.Path() / "www/index.html");
        WritePage((dir.Path() / "www/index.html").string(), "new page", "t");
        // A rename onto the link's own name would put a plain file in its place and leave the
        // target old.
        EXPECT_TRUE(fs::is_symlink(dir.Path() / "www/index.html")) << c.name;
        EXPECT_EQ(test::ReadBytes(dir.Path() / "site/stats.html"), RenderWebPage("new page", "t"))
            << c.name;
        EXPECT_EQ(test::Listing(dir.Path() / "site"), "stats.html") << c.name;
    }
}

TEST(WritePage, KeepsTheOldPagesOwnerAndGroupAndRemovesWhatKilledRunsLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    test::ScratchDirectory dir;
    fs::path page = dir.Path() / "stats.html";
    test::WriteBytes(page, "old page");
    ASSERT_EQ(::chown(page.c_str(), 4321, 8765), 0);
    test::WriteBytes(dir.Path() / ".marfin-page.K0ZQ7", "left by a killed run");
    // Unlike the leftover above, it has lower-case letters and a sixth character at its end. It
    // must survive: a clean-up by prefix alone would delete other people's files.
    test::WriteBytes(dir.Path() / ".marfin-page.k0zQ7a", "not a name of marfin-view's");
    WritePage(page.string(), "new page", "t");
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(test::Listing(dir.Path()), ".marfin-page.k0zQ7a stats.html");
}

// marfin-view -o follows a symbolic link the way marfin follows a report's: another
// user's link only to that user's own page, and never to make a page; and it stops
// where it may not put a new page beside the old one. Run by another user where users
// matter.
TEST(WebPageCommand, APageIsWrittenOnlyWhereTheRunsUserMayHaveIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    // kUser runs the program, kOther owns what is foreign to it. The expected messages spell out
    // both numbers, so change them together.
    constexpr int kUser = 4321, kOther = 5678;
    struct Case {
        const char* name;
        int link_owner;     // -1: the page is no link
        int page_owner;     // -1: no page yet
        fs::perms www;      // the page's directory, the run's user's
        std::string cause;  // "" when the page is written
    } cases[] = {
        {"the user's link to another user's page", kUser, kOther, fs::perms(0777), ""},
        {"another user's link to that user's page", kOther, kOther, fs::perms(0777), ""},
        {"another user's link to the user's page", kOther, kUser, fs::perms(0777),
         "cannot follow symbolic link 'www/index.html': user 5678's link to '../site/stats.html', "
         "a file of user 4321; another user's link is followed only to that user's own file"},
        {"another user's dangling link", kOther, -1, fs::perms(0777),
         "cannot follow symbolic link 'www/index.html': user 5678's link to '../site/stats.html', "
         "where no file is; another user's link is never followed to create a file"},
        {"a page in a directory the user may not write", -1, kUser, fs::perms(0555),
         "cannot replace web page 'www/index.html': user 4321 may not write in its directory "
         "'www', where the new web page is made before it takes the old one's place"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        fs::permissions(dir.Path(), fs::perms(0777));
        test::WriteBytes("N.ANS", kReport);
        fs::create_directories("site");
        // Writable by everyone, and set explicitly because the umask cuts the mode of a new
        // directory. A refusal to follow a link then comes from the rule on links, not from a lack
        // of permission.
        fs::permissions("site", fs::perms(0777));
        fs::create_directories("www");
        ASSERT_EQ(::chown("www", kUser, kUser), 0);
        // The file that really holds the page: the link's target in site, or www/index.html itself
        // when there is no link.
        const char* page = c.link_owner < 0 ? "www/index.html" : "site/stats.html";
        if (c.page_owner >= 0) {
            test::WriteBytes(page, "old page");
            fs::permissions(page, fs::perms(0666));
            ASSERT_EQ(::chown(page, c.page_owner, c.page_owner), 0);
        }
        if (c.link_owner >= 0) {
            fs::create_symlink("../site/stats.html", "www/index.html");
            // lchown changes the link itself. chown would follow it, giving away the target or
            // failing on the dangling link.
            ASSERT_EQ(::lchown("www/index.html", c.link_owner, c.link_owner), 0);
        }
        // 0555 takes the write permission even from kUser, who owns the directory.
        fs::permissions("www", c.www);
        // Run as kUser, since root passes over the permission checks that the last case depends
        // on.
        test::ProcessResult r = test::RunProgram(
            MARFIN_VIEW_BINARY, {"--html", "N.ANS", "-o", "www/index.html"}, dir.Path(), {}, kUser);
        // A missing page reads as empty, so the dangling case can expect "" to show that no file
        // was made.
        std::string now = test::Exists(page) ? test::ReadBytes(page) : "";
        if (c.cause.empty()) {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(now, RenderWebPage(kReport, "N")) << c.name;
        } else {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_EQ(r.err, "marfin-view: " + c.cause + "\n") << c.name;
            EXPECT_EQ(now, c.page_owner >= 0 ? "old page" : "") << c.name;
        }
        // The condition groups as (link and (page or written)) ? "stats.html" : "". For the
        // dangling link and for the page without a link, site must stay empty, with no temporary
        // file either.
        EXPECT_EQ(test::Listing("site"),
                  c.link_owner >= 0 && (c.page_owner >= 0 || c.cause.empty()) ? "stats.html" : "")
            << c.name;
    }
}

}  // namespace
}  // namespace marfin::view
