// Replacing a report file: the old report's owner, group and mode kept, symbolic links
// followed to the file they name, hard links kept by a rewrite in place, write-protected
// reports and the BBS's own files refused, and the ways round a directory that refuses
// the replacement. Written through ReportFile in a scratch directory.
#include "report/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file_identity.h"
#include "support/files.h"

namespace marfin::report {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using test::ReadBytes;
using test::WriteBytes;

// Writes "new report" as the plain report of base; returns the cause of a failure, or
// "" when the report is in place.
std::string Replace(const std::string& base = "NEWMAIL") {
    // The handler below expects a failure to carry this section, so the section is entered before
    // the ReportFile exists, as both its constructor and Commit may throw.
    EnterSection(Section::PlainReport);
    try {
        // The file object lives inside the try block, so it is destroyed before this function
        // returns, on success and on failure alike. Directory listings taken by the callers
        // therefore show what is left after its destructor has run.
        ReportFile file(base, ".BBS", "plain report");
        file.Commit("new report");
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::PlainReport);
        return e.what();
    }
    return "";
}

// Uses lstat, so a symbolic link would be described itself and not the file it names. If the call
// fails the test is marked failed but goes on, with a struct of zeros.
struct stat Stat(const char* path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path, &st), 0) << path;
    return st;
}

// No temporary name is left beside a report.
bool NoTemporaryIn(const fs::path& dir) {
    // Looks for the prefix anywhere in the listing, so a leftover counts whatever follows "~MF",
    // even if it lacks the usual 5 characters.
    return test::Listing(dir).find("~MF") == std::string::npos;
}

TEST(ReportFile, ANewReportTakesItsNameAndNothingElseIsLeft) {
    test::ScratchDirectory dir;
    EXPECT_EQ(Replace(), "");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS");
}

// Owner and group get different numbers, neither of them root's 0, so that ids that were swapped
// or simply inherited from the running process would show up.
TEST(ReportFile, AReplacedReportKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report");
    ASSERT_EQ(::chown("NEWMAIL.BBS", 1234, 5678), 0);
    ASSERT_EQ(::chmod("NEWMAIL.BBS", 0640), 0);
    // The old file still exists while its replacement is made, so the two cannot share an inode
    // number. A changed number afterwards proves that a new file took the name.
    ino_t old_inode = Stat("NEWMAIL.BBS").st_ino;
    EXPECT_EQ(Replace(), "");
    struct stat now = Stat("NEWMAIL.BBS");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(now.st_uid, 1234u);
    EXPECT_EQ(now.st_gid, 5678u);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_NE(now.st_ino, old_inode) << "replaced, not rewritten";
    EXPECT_TRUE(NoTemporaryIn("."));
}

// The text must land in the file at the end of the links. A link's target is resolved from the
// link's own directory: "../real/REPORT.BBS" in gen means gen/../real/REPORT.BBS, which is
// real/REPORT.BBS, while from the scratch directory itself it would lead outside.
TEST(ReportFile, ASymbolicLinkIsFollowedToTheFileItNames) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it names
        const char* report;                                      // where the text lands
        bool old_report;
    } cases[] = {
        {"link to another directory",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"dangling link",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         false},
        {"chain of links",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "middle.BBS"}, {"middle.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"relative link in the report directory",
         "gen/NEWMAIL",
         {{"gen/NEWMAIL.BBS", "../real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"absolute link",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "*/real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        // Both directories are made for every case, since the checks at the end list them. In the
        // dangling case real therefore exists and just the report in it is missing, so the link
        // names a file that can be created.
        fs::create_directories("real");
        fs::create_directories("gen");
        if (c.old_report) WriteBytes("real/REPORT.BBS", "old report");
        for (auto [link, to] : c.links) {
            std::string target = to[0] == '*' ? dir.Path().string() + (to + 1) : to;
            fs::create_symlink(target, link);
        }
        EXPECT_EQ(Replace(c.base), "") << c.name;
        EXPECT_EQ(ReadBytes(c.report), "new report") << c.name;
        for (auto [link, to] : c.links) {
            // A rename onto the link's own name would have turned it into a plain file and left
            // the file it names with the old text.
            EXPECT_TRUE(fs::is_symlink(link)) << c.name << ": " << link << " stays a link";
        }
        EXPECT_EQ(test::Listing("real"), "REPORT.BBS") << c.name;
        EXPECT_TRUE(NoTemporaryIn(".") && NoTemporaryIn("gen")) << c.name;
    }
}

// Each link names the other, so following them never reaches a file. The middle of the expected
// cause is the system's text for ELOOP.
TEST(ReportFile, ALoopOfSymbolicLinksIsRefused) {
    test::ScratchDirectory dir;
    fs::create_symlink("OTHER.BBS", "NEWMAIL.BBS");
    fs::create_symlink("NEWMAIL.BBS", "OTHER.BBS");
    EXPECT_EQ(Replace(),
              "cannot create plain report 'NEWMAIL.BBS': Too many levels of symbolic "
              "links (line 4 of the run parameters names the report base 'NEWMAIL')");
}

// The mode bits alone decide. The test is not skipped for root, whom the kernel would let write
// regardless of them, so the refusal cannot rest on a failed open or access check.
TEST(ReportFile, AReportWithoutAnyWriteBitIsNotReplaced) {
    for (fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0555), fs::perms(0)}) {
        test::ScratchDirectory dir;
        WriteBytes("NEWMAIL.BBS", "old report");
        fs::permissions("NEWMAIL.BBS", mode);
        EXPECT_EQ(Replace(),
                  "cannot replace plain report 'NEWMAIL.BBS': it is write-protected "
                  "(no write permission for anyone)")
            << static_cast<int>(mode);
        // An ordinary user could not read the file back with mode 0, so read permission is
        // restored before the text is compared.
        fs::permissions("NEWMAIL.BBS", fs::perms(0644));
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "old report");
        EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS");
    }
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report");
    // Mode 0200 lets the owner write but not read, so a replacement must succeed without reading
    // the old text, and must pass this unusual mode on to the new file.
    fs::permissions("NEWMAIL.BBS", fs::perms(0200));
    EXPECT_EQ(Replace(), "") << "one write bit is enough";
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_mode & 07777, 0200u);
}

// Renaming a new file over one name would leave the other name with the old text, so the shared
// inode has to be kept and written to. The old text is the longer one, so a rewrite that did not
// cut the file would leave its tail behind.
TEST(ReportFile, AHardLinkedReportIsRewrittenInPlace) {
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report, longer than the new one");
    fs::create_hard_link("NEWMAIL.BBS", "BULLETIN.BBS");
    ino_t inode = Stat("NEWMAIL.BBS").st_ino;
    EXPECT_EQ(Replace(), "");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(ReadBytes("BULLETIN.BBS"), "new report");
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_ino, inode);
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_nlink, 2u);
    EXPECT_EQ(test::Listing("."), "BULLETIN.BBS NEWMAIL.BBS");
}

TEST(ReportFile, ADirectoryThatRefusesTheReplacementStopsTheRunAndABindMountIsRewrittenInPlace) {
    // The cause names the user running the test, so it is put together at run time. Two cases
    // share it: the directory may refuse the unnamed file at once, or refuse the temporary name
    // after unnamed files proved unsupported.
    const std::string not_writable =
        "cannot replace plain report 'NEWMAIL.BBS': " + platform::UserName(::geteuid()) +
        " may not write in its directory '.', where the new plain report is made before it "
        "takes the old one's place (line 4 of the run parameters names the report base "
        "'NEWMAIL')";
    // Each case makes one file operation fail, the first whose kind is op and whose path contains
    // path. "~MF" picks operations on a temporary name, "NEWMAIL.BBS" those on the report's own
    // name.
    struct Case {
        const char* name;
        FileOp op;
        const char* path;  // part of the path the operation concerns
        int error;
        bool old_report;
        std::string cause;  // "" when the report is written
        // True where the old file itself must be rewritten, which is expected only when the rename
        // fails with EBUSY or EXDEV. Other rename errors, such as EPERM or EIO, end the run with
        // the old report intact.
        bool in_place;
    } cases[] = {
        {"no unnamed files: a temporary name instead", FileOp::Open, "NEWMAIL.BBS", EOPNOTSUPP,
         true, "", false},
        {"no unnamed files, new report", FileOp::Open, "NEWMAIL.BBS", EOPNOTSUPP, false, "", false},
        {"directory not writable", FileOp::Open, "NEWMAIL.BBS", EACCES, true, not_writable, false},
        {"directory not writable, new report", FileOp::Open, "NEWMAIL.BBS", EACCES, false,
         "cannot create plain report 'NEWMAIL.BBS': Permission denied (line 4 of the run "
         "parameters names the report base 'NEWMAIL')",
         false},
        {"no temporary name either, directory not writable", FileOp::Open, "~MF", EACCES, true,
         not_writable, false},
        {"link refused", FileOp::Link, "~MF", EPERM, true,
         "cannot give the new plain report its name 'NEWMAIL.BBS': Operation not permitted", false},
        {"sticky directory", FileOp::Rename, "~MF", EPERM, true,
         "cannot put the new plain report in place of 'NEWMAIL.BBS': Operation not permitted",
         false},
        {"bind-mounted report", FileOp::Rename, "~MF", EBUSY, true, "", true},
        {"report on another file system", FileOp::Rename, "~MF", EXDEV, true, "", true},
        {"rename fails otherwise", FileOp::Rename, "~MF", EIO, true,
         "cannot put the new plain report in place of 'NEWMAIL.BBS': Input/output error", false},
        {"new report cannot be linked", FileOp::Link, "NEWMAIL.BBS", EIO, false,
         "cannot give the new plain report its name 'NEWMAIL.BBS': Input/output error", false},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        if (c.old_report) WriteBytes("NEWMAIL.BBS", "old report, longer than the new one");
        // Without an old report there is nothing to stat, and Stat would record a failure. The 0
        // is not used, as the inode is compared only when there was an old report.
        ino_t inode = c.old_report ? Stat("NEWMAIL.BBS").st_ino : 0;
        bool failed = false, refused_unnamed = false;
        // The hook is asked about each operation: an errno value makes it fail with that error, 0
        // lets it proceed.
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            bool unnamed_open = op == FileOp::Open && path == "NEWMAIL.BBS";
            // A temporary name is opened only when unnamed files are not to be had. A case that
            // fails the open of a "~MF" name must therefore have the unnamed open refused first:
            // NEWMAIL.BBS gets EOPNOTSUPP, and the following open of the "~MF" name gets the
            // case's EACCES.
            if (unnamed_open && c.op == FileOp::Open && std::string_view(c.path) == "~MF" &&
                !refused_unnamed) {
                refused_unnamed = true;  // the file system has no unnamed files
                return EOPNOTSUPP;
            }
            // Fails once only, so that whatever is tried next can succeed. After EBUSY from the
            // rename, for example, the rewrite in place runs undisturbed.
            bool fail = !failed && op == c.op && path.find(c.path) != std::string_view::npos;
            failed = failed || fail;
            return fail ? c.error : 0;
        });
        std::string cause = Replace();
        // The hook holds references to variables of this loop pass, so it must be taken out before
        // they go out of scope.
        platform::SetFaultHook(nullptr);
        // Guards against a case that passes without testing anything because its operation never
        // took place.
        EXPECT_TRUE(failed) << c.name;
        EXPECT_EQ(cause, c.cause) << c.name;
        // A failed run must leave the old text, or no report at all where there was none; a
        // missing report is compared as an empty string.
        std::string expected = !c.cause.empty()
                                   ? (c.old_report ? "old report, longer than the new one" : "")
                                   : "new report";
        EXPECT_EQ(test::Exists("NEWMAIL.BBS") ? ReadBytes("NEWMAIL.BBS") : "", expected) << c.name;
        if (c.old_report && c.cause.empty()) {
            EXPECT_EQ(Stat("NEWMAIL.BBS").st_ino == inode, c.in_place) << c.name;
        }
        EXPECT_TRUE(NoTemporaryIn(".")) << c.name;
    }
}

// A report with other hard links is rewritten in place: the room for the new text is set
// aside first (or, where the file system cannot, the part past the old end is written
// first), and whatever fails on the way, the old text is put back.
TEST(ReportFile, AReportRewrittenInPlaceIsTheOldOneAfterAnyFailure) {
    // The new text has 10 bytes. Over the 3 bytes of "old" it grows the file by 7, so room is
    // needed; over the 35 bytes of the longer text it leaves 25 to be cut off. The lengths thus
    // choose which steps run.
    const std::string shorter_old = "old", longer_old = "old report, longer than the new one";
    struct Case {
        const char* name;
        FileOp op;
        int fault;            // 0: nothing fails
        bool no_reservation;  // the file system cannot set room aside
        const std::string& old_text;
        const char* cause;  // "" when the report is written
    } cases[] = {
        {"room set aside", FileOp::Reserve, 0, false, shorter_old, ""},
        {"room set aside, shorter text", FileOp::Reserve, 0, false, longer_old, ""},
        {"no room can be set aside", FileOp::Reserve, 0, true, shorter_old, ""},
        {"no room can be set aside, shorter text", FileOp::Reserve, 0, true, longer_old, ""},
        {"disk full when the room is set aside", FileOp::Reserve, ENOSPC, false, shorter_old,
         "cannot write plain report 'NEWMAIL.BBS': No space left on device"},
        {"disk full while the text is written", FileOp::Write, platform::kShortWrite | ENOSPC,
         false, shorter_old, "cannot write plain report 'NEWMAIL.BBS': No space left on device"},
        {"disk full while the text past the old end is written", FileOp::Write,
         platform::kShortWrite | ENOSPC, true, shorter_old,
         "cannot write plain report 'NEWMAIL.BBS': No space left on device"},
        {"disk full while a shorter text is written", FileOp::Write, platform::kShortWrite | ENOSPC,
         false, longer_old, "cannot write plain report 'NEWMAIL.BBS': No space left on device"},
        {"old tail cannot be cut off", FileOp::Truncate, EIO, false, longer_old,
         "cannot write plain report 'NEWMAIL.BBS': Input/output error"},
        {"old text cannot be read", FileOp::Read, EIO, false, longer_old,
         "cannot read plain report 'NEWMAIL.BBS': Input/output error"},
        {"report cannot be opened", FileOp::Open, EIO, false, longer_old,
         "cannot write plain report 'NEWMAIL.BBS': Input/output error (line 4 of the run "
         "parameters names the report base 'NEWMAIL')"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBytes("NEWMAIL.BBS", c.old_text);
        // The second name is what makes ReportFile rewrite the file in place instead of renaming a
        // new one over it.
        fs::create_hard_link("NEWMAIL.BBS", "BULLETIN.BBS");
        ino_t inode = Stat("NEWMAIL.BBS").st_ino;
        bool fired = false;
        platform::SetFaultHook([&](FileOp op, std::string_view) {
            // Must come before the test of op and fault, because a missing reservation is a
            // property of the file system and not the case's fault. It is answered each time and
            // leaves fired alone, so a case may refuse the reservation and still have its first
            // write fail.
            if (op == FileOp::Reserve && c.no_reservation) return EOPNOTSUPP;
            // Only the first matching operation fails. Putting the old text back may need the same
            // kind of operation, a write for instance, and that one has to go through.
            if (op != c.op || c.fault == 0 || fired) return 0;
            fired = true;
            return c.fault;
        });
        std::string cause = Replace();
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(cause, c.cause) << c.name;
        // The fault must have struck exactly when the case has one, so a step that was skipped
        // cannot pass for one that recovered.
        EXPECT_EQ(fired, c.fault != 0) << c.name;
        std::string expected = *c.cause ? c.old_text : "new report";
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), expected) << c.name;
        EXPECT_EQ(ReadBytes("BULLETIN.BBS"), expected) << c.name << ": the other link";
        EXPECT_EQ(Stat("NEWMAIL.BBS").st_ino, inode) << c.name;
        EXPECT_EQ(test::Listing("."), "BULLETIN.BBS NEWMAIL.BBS") << c.name;
    }
}

// The temporary name is "~MF" and 5 random capitals or digits, an 8.3 name that another
// user cannot guess; a name that is taken is passed over, and when every try is taken the
// cause names the file in the way.
TEST(ReportFile, TemporaryNamesAreRandomAndATakenOneIsPassedOver) {
    test::ScratchDirectory dir;
    std::set<std::string> names;
    // The path given to the hook starts with the report's directory, here "./", and regex_match
    // compares the whole string, so a sixth character would not pass.
    const std::regex shape("\\./~MF[0-9A-Z]{5}");
    for (int run = 0; run < 8; ++run) {
        WriteBytes("NEWMAIL.BBS", "old report");
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            // The hook only watches: it notes the temporary name at each rename and returns 0. An
            // old report is written before each run because it is replacing one that brings the
            // rename about.
            if (op == FileOp::Rename) names.emplace(path);
            return 0;
        });
        EXPECT_EQ(Replace(), "");
        platform::SetFaultHook(nullptr);
    }
    // Five characters out of 36 give 60,466,176 names, so 8 runs should give 8 different ones; a
    // single chance repeat is tolerated.
    EXPECT_GE(names.size(), 7u) << "a name is not used again";
    for (const std::string& name : names) EXPECT_TRUE(std::regex_match(name, shape)) << name;

    struct Case {
        const char* name;
        bool unnamed;  // the file system has unnamed files
        // Ten names are tried at most. With 9 taken the tenth still succeeds, and with 10 the run
        // gives up.
        int taken;     // how many of the names tried are taken
    } cases[] = {{"one name taken", true, 1},
                 {"nine names taken", true, 9},
                 {"every name taken", true, 10},
                 {"one name taken, no unnamed files", false, 1},
                 {"every name taken, no unnamed files", false, 10}};
    for (const Case& c : cases) {
        test::ScratchDirectory scratch;
        WriteBytes("NEWMAIL.BBS", "old report");
        std::vector<std::string> tried;
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            if (!c.unnamed && op == FileOp::Open && path == "NEWMAIL.BBS") return EOPNOTSUPP;
            // With unnamed files a name is claimed by linking the finished file to it, and without
            // them by opening a file under that name, so the operation to refuse depends on the
            // case.
            bool naming = op == (c.unnamed ? FileOp::Link : FileOp::Open) &&
                          path.find("~MF") != std::string_view::npos;
            if (!naming) return 0;
            tried.emplace_back(path);
            // The first taken tries are told that the name exists. With taken at 1, try 1 gets
            // EEXIST and try 2 gets 0, which makes the taken + 1 tries checked below.
            return static_cast<int>(tried.size()) <= c.taken ? EEXIST : 0;
        });
        std::string cause = Replace();
        platform::SetFaultHook(nullptr);
        if (c.taken == 10) {
            // An ASSERT, because the next check calls tried.back(), which is undefined on an empty
            // vector.
            ASSERT_EQ(tried.size(), 10u) << c.name;
            EXPECT_EQ(cause, "cannot give the new plain report a temporary name '" + tried.back() +
                                 "': File exists, as did the 9 other random names tried")
                << c.name;
            EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "old report") << c.name;
        } else {
            EXPECT_EQ(cause, "") << c.name;
            EXPECT_EQ(tried.size(), static_cast<std::size_t>(c.taken) + 1) << c.name;
            EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report") << c.name;
        }
        EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size())
            << c.name << ": another name each time";
        // EEXIST came from the hook and no such files exist, so anything beside the report here
        // would have been left by the run itself.
        EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS") << c.name;
    }
}

// A temporary file that a killed run left (a kill between naming the new report and
// renaming it) is removed by the next run, but only where it surely is one: a plain file
// of this user, with the name's shape and no other name, that no running program locks.
TEST(ReportFile, TheNextRunRemovesTheTemporaryFilesKilledRunsLeft) {
    // The last three names each miss the shape in one way: 4 characters after "~MF", 6 of them, or
    // small letters. Their files are otherwise plain ones of this user, so the name alone must
    // save them.
    struct Case {
        const char* name;
        const char* leftover;
        void (*make)(const char* name, int& held);  // held: a descriptor kept open, or -1
        bool removed;
        bool needs_root = false;  // to give the file to another user
    } cases[] = {
        {"a killed run's", "~MF0Q7ZK", [](const char* n, int&) { WriteBytes(n, "left"); }, true},
        {"an earlier version's fixed name", "~MF9B901",
         [](const char* n, int&) { WriteBytes(n, "left"); }, true},
        {"locked by a running program", "~MF0Q7ZK",
         [](const char* n, int& held) {
             WriteBytes(n, "being written");
             // An flock lock belongs to the open file, not the process, so it also conflicts with
             // an attempt made through another open in this same test. It lasts until held is
             // closed, after the checks.
             held = ::open(n, O_RDONLY | O_CLOEXEC);
             ::flock(held, LOCK_EX);
         },
         false},
        {"another user's", "~MF0Q7ZK",
         [](const char* n, int&) {
             WriteBytes(n, "theirs");
             ::chown(n, 4321, 4321);
         },
         false, true},
        {"a second name for a file", "~MF0Q7ZK",
         [](const char* n, int&) {
             // The leftover now has a link count of 2, which marks it as a file someone also keeps
             // under another name.
             WriteBytes(n, "linked");
             fs::create_hard_link(n, "KEEP.TXT");
         },
         false},
        {"a directory", "~MF0Q7ZK", [](const char* n, int&) { fs::create_directory(n); }, false},
        {"a symbolic link", "~MF0Q7ZK",
         [](const char* n, int&) {
             WriteBytes("KEEP.TXT", "kept");
             fs::create_symlink("KEEP.TXT", n);
         },
         false},
        {"too short", "~MF0Q7Z", [](const char* n, int&) { WriteBytes(n, "x"); }, false},
        {"too long", "~MF0Q7ZK1", [](const char* n, int&) { WriteBytes(n, "x"); }, false},
        {"small letters", "~MF0q7zk", [](const char* n, int&) { WriteBytes(n, "x"); }, false},
    };
    for (const Case& c : cases) {
        // Passes over this one case and not the whole test, so the others still run without root.
        if (c.needs_root && ::geteuid() != 0) continue;
        test::ScratchDirectory dir;
        WriteBytes("NEWMAIL.BBS", "old report");
        int held = -1;
        c.make(c.leftover, held);
        // The report is replaced in every case: a leftover that has to stay must not stop the run.
        EXPECT_EQ(Replace(), "") << c.name;
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report") << c.name;
        EXPECT_EQ(test::Exists(c.leftover), !c.removed) << c.name;
        if (held >= 0) ::close(held);
    }
}

TEST(ReportFile, TheLongestNameTheFileSystemTakesIsNotTooLongForTheTemporaryName) {
    test::ScratchDirectory dir;
    // 251 letters and the 4 of ".BBS" make 255. A temporary name formed by adding to the report's
    // name would exceed the limit.
    std::string base(255 - 4, 'R');  // with ".BBS" the longest name ext4 takes
    EXPECT_EQ(Replace(base), "");
    // The first call creates the report and this one finds it there, so both ways of putting a
    // report in place meet the longest name.
    EXPECT_EQ(Replace(base), "") << "replacing it";
    EXPECT_EQ(ReadBytes(base + ".BBS"), "new report");
    EXPECT_EQ(test::Listing("."), base + ".BBS");
}

TEST(ReportFile, AReportThatIsOneOfTheBbsFilesIsRefused) {
    test::ScratchDirectory dir;
    WriteBytes("bbs/IMPORT.LOG", "the import log");
    // The report's name is harmless in itself and only the link leads to the guarded file, so the
    // refusal depends on comparing the file reached and not the name given.
    fs::create_symlink("bbs/IMPORT.LOG", "NEWMAIL.BBS");
    platform::GuardFiles({{"bbs/IMPORT.LOG", "the import log"}});
    std::string cause = Replace();
    // The guard list outlasts the call to Replace, so it is emptied before the checks and does not
    // carry over into other tests.
    platform::GuardFiles({});
    EXPECT_EQ(cause,
              "cannot write plain report 'NEWMAIL.BBS': it is the import log, which marfin "
              "only reads (line 4 of the run parameters names the report base 'NEWMAIL')");
    EXPECT_EQ(ReadBytes("bbs/IMPORT.LOG"), "the import log");
}

}  // namespace
}  // namespace marfin::report
