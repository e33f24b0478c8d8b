// The history's files before SQLite opens them: a journal another user planted, a link at
// the --history name, a FIFO or a link where SQLite puts a journal, and a directory other
// users may write are refused in section 28 before anything changes, by marfin and by
// marfin --check alike; marfin-view never waits on a FIFO there.
//
// The other users are throwaway uids: the test, as root, makes their files and gives them
// to them (chown), as they could have made them in a directory they may write; where the
// run itself is another user's, it runs under that uid.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "support/traced_process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

constexpr int kOther = 4321;

void WriteBoard() {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("History BBS"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 4)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    fs::create_directories("gen");
}

// A recording killed before it removes its journal (its last removal) leaves the history
// with a hot journal, which the next writer plays back.
void LeaveHotJournal(const std::string& history) {
    ASSERT_EQ(RunMarfin({"--history", history, "run.cfg"}, ".").status, 0);
    fs::copy_file(history, "x.db");
    test::TracedRun whole =
        test::RunKilledAt(HISTORY_RECORD_BINARY, {"x.db", "2026-12-24 03:00", "2"}, ".", {});
    fs::remove("x.db");
    auto removal = std::find_if(whole.calls.rbegin(), whole.calls.rend(),
                                [](long n) { return n == SYS_unlink || n == SYS_unlinkat; });
    ASSERT_NE(removal, whole.calls.rend());
    long call = static_cast<long>(whole.calls.rend() - removal);
    test::RunKilledAt(HISTORY_RECORD_BINARY, {history, "2026-12-24 03:00", "2"}, ".", {call});
    ASSERT_TRUE(test::Exists(history + "-journal"));
}

// Appends a super-journal record naming file to a rollback journal, as SQLite writes one
// for a transaction over several databases: a writer that plays the journal back then
// deletes that file, when no journal it lists is left.
void NameSuperJournal(const std::string& journal, const std::string& file) {
    std::string record;
    auto put32 = [&record](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) record += static_cast<char>(v >> shift);
    };
    put32(0x40000000u / 4096 + 1);  // the page number SQLite marks the record with
    record += file;
    put32(static_cast<std::uint32_t>(file.size()));
    std::uint32_t sum = 0;
    for (char c : file) sum += static_cast<std::uint32_t>(static_cast<signed char>(c));
    put32(sum);
    record += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    WriteBytes(journal, ReadBytes(journal) + record);
}

// Another user's journal beside root's history, the history another user's, or either in
// another user's directory: root's run (and its --check) refuse them in 28, and the file
// the planted journal names as its super-journal, root's own, is not deleted.
TEST(HistoryFiles, APlantedJournalIsNeverPlayedBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    const std::string danger =
        ", and SQLite would play back, follow or wait on a file that another user puts beside "
        "the history: run it as user 4321: User=4321 in its systemd unit";
    struct Case {
        const char* name;
        std::vector<const char*> given;  // what the other user owns
        std::string history;
        std::string cause;
    } cases[] = {
        {"the journal is another user's",
         {"data/mail.db-journal"},
         "data/mail.db",
         "cannot use history 'data/mail.db': its journal 'data/mail.db-journal' is user "
         "4321's" +
             danger},
        {"the history is another user's",
         {"data/mail.db", "data/mail.db-journal"},
         "data/mail.db",
         "cannot use history 'data/mail.db': it is user 4321's" + danger},
        {"the history's directory is another user's",
         {"data"},
         "data/mail.db",
         "cannot use history 'data/mail.db': its directory 'data' is user 4321's" + danger},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        fs::create_directories("data");
        fs::create_directories("vault");
        WriteBytes("vault/precious", "root's own file\n");
        LeaveHotJournal(c.history);
        NameSuperJournal(c.history + "-journal", (dir.Path() / "vault/precious").string());
        for (const char* file : c.given) {
            ASSERT_EQ(::chown(file, kOther, kOther), 0) << file;
        }
        const auto before = test::Snapshot(".", test::SnapshotDetail::kModeAndTime);
        for (bool check : {false, true}) {
            std::vector<std::string> args = {"--history", c.history, "run.cfg"};
            if (check) args.insert(args.begin(), "--check");
            auto r = RunMarfin(args, dir.Path());
            std::string where = std::string(c.name) + (check ? ", --check" : "");
            EXPECT_EQ(r.status, 28) << where << ": " << r.err;
            EXPECT_EQ(r.err, "marfin: " + c.cause + "\n") << where;
            EXPECT_EQ(test::Snapshot(".", test::SnapshotDetail::kModeAndTime), before)
                << where << ": the history, its journal and the super-journal's file are kept";
        }
    }
}

// A symbolic link at the --history name that another user made is followed only to that
// user's own file and never to create one (a link to /etc/nologin would make every login
// fail); one in a directory that user may write is refused with the directory.
TEST(HistoryFiles, AnotherUsersLinkAtTheNameNeverCreatesAFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    struct Case {
        const char* name;
        bool their_directory;
        std::string cause;
    } cases[] = {
        {"in root's directory", false,
         "cannot follow symbolic link 'data/mail.db': user 4321's link to '../vault/nologin', "
         "where no file is; another user's link is never followed to create a file"},
        {"in the other user's directory", true,
         "cannot use history 'data/mail.db': the directory 'data' on its way is user 4321's, "
         "who could put something else in the place of 'data/mail.db', and SQLite would play "
         "back, follow or wait on a file that another user puts beside the history: run it "
         "as user 4321: User=4321 in its systemd unit"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        fs::create_directories("data");
        fs::create_directories("vault");
        fs::create_symlink("../vault/nologin", "data/mail.db");
        ASSERT_EQ(::lchown("data/mail.db", kOther, kOther), 0);
        if (c.their_directory) {
            ASSERT_EQ(::chown("data", kOther, kOther), 0);
        }
        for (bool check : {false, true}) {
            std::vector<std::string> args = {"--history", "data/mail.db", "run.cfg"};
            if (check) args.insert(args.begin(), "--check");
            auto r = RunMarfin(args, dir.Path());
            EXPECT_EQ(r.status, 28) << c.name << ": " << r.err;
            EXPECT_EQ(r.err, "marfin: " + c.cause + "\n") << c.name;
            EXPECT_EQ(test::Listing("vault"), "") << c.name << ": no file made through the link";
            EXPECT_EQ(test::Listing("gen"), "") << c.name << ": stopped before the reports";
        }
    }
}

// What is not a regular file where SQLite puts a journal (a FIFO, which an open would wait
// on forever; a link, which it would follow; a directory) stops marfin and marfin --check
// in 28 and marfin-view with status 1, each at once and naming what it is; nothing is
// opened or changed. The runs have 60 seconds before timeout(1) ends them.
TEST(HistoryFiles, NoJournalNameThatIsNotARegularFileIsOpened) {
    struct Case {
        const char* suffix;
        std::function<void(const char*)> make;
        std::string what;
    } cases[] = {
        {"-journal", [](const char* n) { ::mkfifo(n, 0600); },
         "a FIFO (a named pipe), which SQLite would wait on forever"},
        {"-wal", [](const char* n) { ::mkfifo(n, 0600); },
         "a FIFO (a named pipe), which SQLite would wait on forever"},
        {"-shm", [](const char* n) { ::mkfifo(n, 0600); },
         "a FIFO (a named pipe), which SQLite would wait on forever"},
        {"-wal", [](const char* n) { fs::create_symlink("elsewhere.db-wal", n); },
         "a symbolic link to 'elsewhere.db-wal', which SQLite would follow"},
        {"-journal", [](const char* n) { fs::create_directory(n); }, "a directory"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
        std::string journal = std::string("mail.db") + c.suffix;
        c.make(journal.c_str());
        const auto before = test::Snapshot(".", test::SnapshotDetail::kModeAndTime);
        const std::string cause = "cannot use history 'mail.db': its journal '" + journal +
                                  "' is " + c.what + ": remove it";
        struct Run {
            std::string program;
            std::vector<std::string> args;
            int status;
        } runs[] = {
            {MARFIN_BINARY, {"--history", "mail.db", "run.cfg"}, 28},
            {MARFIN_BINARY, {"--check", "--history", "mail.db", "run.cfg"}, 28},
            {MARFIN_VIEW_BINARY, {"--history", "mail.db", "--csv"}, 1},
        };
        for (const Run& run : runs) {
            std::vector<std::string> args = {"60", run.program};
            args.insert(args.end(), run.args.begin(), run.args.end());
            auto r = test::RunProgram("timeout", args, dir.Path());
            std::string where =
                journal + ", " + fs::path(run.program).filename().string() + " " + run.args.front();
            EXPECT_EQ(r.status, run.status) << where << ": " << r.err;
            std::string program = fs::path(run.program).filename().string();
            EXPECT_EQ(r.err, program + ": " + cause + "\n") << where;
            EXPECT_EQ(test::Snapshot(".", test::SnapshotDetail::kModeAndTime), before) << where;
        }
    }
}

// The history's rule holds for every user: as a throwaway user, a history in a directory
// that another user or another group may write is refused; in the user's own it is kept,
// also where the user's own private group (Debian's user groups) may write.
TEST(HistoryFiles, AsAnyUserTheHistorysDirectoryIsKeptFromOthers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    constexpr int kUser = 5678;
    const std::string danger =
        ", and SQLite would play back, follow or wait on a file that another user puts beside "
        "the history: ";
    struct Case {
        const char* name;
        int owner, group;
        fs::perms mode;
        std::string cause;  // "" when the run completes
    } cases[] = {
        {"the user's own directory", kUser, kUser, fs::perms(0755), ""},
        {"written by every user", kUser, kUser, fs::perms(0777),
         "cannot use history 'data/mail.db': its directory 'data' can be written by every user "
         "(mode 0777)" +
             danger +
             "take the others' write permission away (chmod o-w), or use a directory that only "
             "user 5678 and root can write"},
        {"written by another group", kUser, kOther, fs::perms(0775),
         "cannot use history 'data/mail.db': its directory 'data' can be written by the users "
         "of group 4321 (mode 0775)" +
             danger + "take the group's write permission away (chmod g-w)"},
        {"another user's", kOther, kOther, fs::perms(0757),
         "cannot use history 'data/mail.db': its directory 'data' is user 4321's" + danger +
             "keep it where only user 5678 and root can write"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        test::GiveTo(".", kUser);
        fs::create_directories("data");
        ASSERT_EQ(::chown("data", static_cast<uid_t>(c.owner), static_cast<gid_t>(c.group)), 0);
        fs::permissions("data", c.mode);
        auto r = RunMarfin({"--history", "data/mail.db", "run.cfg"}, dir.Path(), {}, kUser);
        EXPECT_EQ(r.status, c.cause.empty() ? 0 : 28) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.cause.empty() ? "" : "marfin: " + c.cause + "\n") << c.name;
        EXPECT_EQ(test::Exists("data/mail.db"), c.cause.empty()) << c.name;
    }
    // A user of the password file with a private group: its name and no other member.
    const passwd* user = nullptr;
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        const group* own = ::getgrgid(entry->pw_gid);
        if (entry->pw_uid != 0 && own && std::string_view(own->gr_name) == entry->pw_name &&
            !own->gr_mem[0] && entry->pw_uid == entry->pw_gid) {
            user = entry;
            break;
        }
    }
    if (!user) {
        std::printf("no user with a private group in the password file: not tried\n");
        ::endpwent();
        return;
    }
    test::ScratchDirectory dir;
    WriteBoard();
    test::GiveTo(".", static_cast<int>(user->pw_uid));
    fs::permissions(".", fs::perms(0775));
    auto r = RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path(), {},
                       static_cast<int>(user->pw_uid));
    ::endpwent();
    EXPECT_EQ(r.status, 0) << "a directory its private group may write is the user's: " << r.err;
}

}  // namespace
}  // namespace marfin
