// marfin-view --html as the sysop's event script runs it: the page goes to stdout or
// replaces PAGE whole; bad input gives one cause line and leaves the old page as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "support/files.h"
#include "support/process.h"
#include "view/page_file.h"
#include "view/web_page.h"

namespace marfin::view {
namespace {

namespace fs = std::filesystem;

const char kReport[] = "\x1b[34m\xDA\xC4\xBF\r\n";

test::ProcessResult RunView(const std::vector<std::string>& args, const fs::path& cwd) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, cwd);
}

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
    EXPECT_EQ(out.out, RenderWebPage(kReport, "NEWMAIL"));
    EXPECT_EQ(out.err, "");

    test::WriteBytes(dir.Path() / "www/stats.html", "old page");
    fs::permissions(dir.Path() / "www/stats.html", fs::perms(0640));
    test::ProcessResult to_page =
        RunView({"--html", "gen/NEWMAIL.ANS", "-o", "www/stats.html", "--title", "Mail <today>"},
                dir.Path());
    EXPECT_EQ(to_page.status, 0) << to_page.err;
    EXPECT_EQ(to_page.out, "");
    EXPECT_EQ(test::ReadBytes(dir.Path() / "www/stats.html"),
              RenderWebPage(kReport, "Mail <today>"));
    EXPECT_EQ(ModeOf(dir.Path() / "www/stats.html"), 0640u);
    EXPECT_EQ(test::Listing(dir.Path() / "www"), "stats.html");
}

TEST(WebPageCommand, BadInputLeavesTheOldPageUntouched) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* cause;  // part of the one line on standard error
    } cases[] = {
        {"missing report", {"--html", "NOPE.ANS", "-o", "www/stats.html"}, "NOPE.ANS"},
        {"report is a directory", {"--html", "gen", "-o", "www/stats.html"}, "directory"},
        {"page in a missing directory",
         {"--html", "gen/N.ANS", "-o", "none/p.html"},
         "none/p.html"},
        {"page is a directory", {"--html", "gen/N.ANS", "-o", "www"}, "not a regular file"},
        {"-o without --html", {"gen/N.ANS", "-o", "www/stats.html"}, "Usage"},
        {"-o without its page", {"--html", "gen/N.ANS", "-o"}, "Usage"},
        {"unknown option", {"--html", "--colour", "gen/N.ANS"}, "Usage"},
        {"two reports", {"--html", "gen/N.ANS", "gen/N.ANS"}, "Usage"},
        {"no report", {"--html"}, "Usage"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        test::WriteBytes(dir.Path() / "gen/N.ANS", kReport);
        test::WriteBytes(dir.Path() / "www/stats.html", "old page");
        test::ProcessResult r = RunView(c.args, dir.Path());
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.name << ": " << r.err;
        if (std::string_view(c.cause) != "Usage") {
            EXPECT_EQ(r.err.rfind("marfin-view: ", 0), 0u) << c.name << ": " << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
        }
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(test::ReadBytes(dir.Path() / "www/stats.html"), "old page") << c.name;
        EXPECT_EQ(test::Listing(dir.Path() / "www"), "stats.html") << c.name;
    }
}

TEST(WebPageCommand, AFullStandardOutputIsReported) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir.Path() / "N.ANS", kReport);
    test::ProcessResult r = test::RunProgram(
        "sh", {"-c", std::string(MARFIN_VIEW_BINARY) + " --html N.ANS >/dev/full"}, dir.Path());
    EXPECT_EQ(r.status, 74);
    EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
}

// Each write, sync and rename of the page failing in turn: the old page stays, and no
// temporary file is left beside it.
TEST(ReplacePage, AFailingStepLeavesTheOldPage) {
    using platform::FileOp;
    for (FileOp failing : {FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        test::ScratchDirectory dir;
        test::WriteBytes(dir.Path() / "stats.html", "old page");
        platform::SetFaultHook([&](FileOp op, std::string_view) { return op == failing ? 28 : 0; });
        EXPECT_THROW(WritePage((dir.Path() / "stats.html").string(), "new page", "t"), std::exception);
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(test::ReadBytes(dir.Path() / "stats.html"), "old page");
        EXPECT_EQ(test::Listing(dir.Path()), "stats.html");
    }
}

TEST(ReplacePage, ANewPageGetsTheUsualModeAndAReplacedOneKeepsItsMode) {
    test::ScratchDirectory dir;
    fs::path page = dir.Path() / "stats.html";
    mode_t old_mask = ::umask(022);
    WritePage(page.string(), "first", "t");
    EXPECT_EQ(ModeOf(page), 0644u);
    fs::permissions(page, fs::perms(0604));
    WritePage(page.string(), "second", "t");
    ::umask(old_mask);
    EXPECT_EQ(ModeOf(page), 0604u);
    EXPECT_EQ(test::ReadBytes(page), RenderWebPage("second", "t"));
}

TEST(ReplacePage, ALinkedPageIsReplacedAtItsTarget) {
    struct Case {
        const char* name;
        bool target_exists;
    } cases[] = {{"link to a page", true}, {"dangling link", false}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        if (c.target_exists) test::WriteBytes(dir.Path() / "site/stats.html", "old page");
        fs::create_directories(dir.Path() / "site");
        fs::create_directories(dir.Path() / "www");
        fs::create_symlink("../site/stats.html", dir.Path() / "www/index.html");
        WritePage((dir.Path() / "www/index.html").string(), "new page", "t");
        EXPECT_TRUE(fs::is_symlink(dir.Path() / "www/index.html")) << c.name;
        EXPECT_EQ(test::ReadBytes(dir.Path() / "site/stats.html"), RenderWebPage("new page", "t")) << c.name;
        EXPECT_EQ(test::Listing(dir.Path() / "site"), "stats.html") << c.name;
    }
}

TEST(ReplacePage, KeepsTheOldPagesOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    test::ScratchDirectory dir;
    fs::path page = dir.Path() / "stats.html";
    test::WriteBytes(page, "old page");
    ASSERT_EQ(::chown(page.c_str(), 4321, 8765), 0);
    WritePage(page.string(), "new page", "t");
    struct stat st {};
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

}  // namespace
}  // namespace marfin::view
