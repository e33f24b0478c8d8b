// Walking a name on descriptors: where names with links, "..", a missing or a non-directory
// component lead; which other users may write a directory; and a replacement whose
// directory is swapped for another at any of its steps, which still writes only in the
// directory it walked to.
#include "platform/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/other_writers.h"
#include "platform/replace_file.h"
#include "support/files.h"

namespace marfin::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

TEST(PathWalk, ANameLeadsToItsDirectoryAndLastNameWithLinksFollowed) {
    test::ScratchDirectory dir;
    fs::create_directories("a/b");
    WriteBytes("a/b/f", "the file");
    WriteBytes("plain", "not a directory");
    fs::create_directory_symlink("a", "la");
    fs::create_symlink("f", "a/b/lf");
    fs::create_symlink("l2", "l1");
    fs::create_symlink("l1", "l2");
    const std::string here = dir.Path().string();
    struct Case {
        std::string name;
        int error;
        std::string directory_text, last, path;
        bool exists;
    } cases[] = {
        {"a/b/f", 0, "a/b", "f", "a/b/f", true},
        {"la/b/f", 0, "./a/b", "f", "./a/b/f", true},
        {"a/b/lf", 0, "a/b", "f", "a/b/f", true},
        {"a/../a/b/f", 0, "a/../a/b", "f", "a/../a/b/f", true},
        {"a//b/./f", 0, "a/b/.", "f", "a/b/./f", true},
        {"a/b/new", 0, "a/b", "new", "a/b/new", false},
        {"f", 0, ".", "f", "f", false},
        {here + "/a/b/f", 0, here + "/a/b", "f", here + "/a/b/f", true},
        {"missing/x", ENOENT, "", "", "", false},
        {"plain/x", ENOTDIR, "", "", "", false},
        {"l1", ELOOP, "", "", "", false},
        {"", ENOENT, "", "", "", false},
    };
    for (const Case& c : cases) {
        WalkedName walked = WalkToName(c.name, WalkRules{});
        EXPECT_EQ(walked.error, c.error) << c.name;
        EXPECT_EQ(walked.refusal, "") << c.name;
        if (c.error) continue;
        EXPECT_EQ(walked.directory_text, c.directory_text) << c.name;
        EXPECT_EQ(walked.name, c.last) << c.name;
        EXPECT_EQ(walked.path, c.path) << c.name;
        EXPECT_EQ(walked.status.has_value(), c.exists) << c.name;
        // The descriptor held is the directory the name reaches.
        struct stat held {
        }, named{};
        ASSERT_EQ(::fstatat(walked.directory.Get(), ".", &held, 0), 0) << c.name;
        ASSERT_EQ(::stat(c.directory_text.c_str(), &named), 0) << c.name;
        EXPECT_EQ(held.st_ino, named.st_ino) << c.name;
        if (c.exists) {
            EXPECT_TRUE(S_ISREG(walked.status->st_mode)) << c.name;
        }
    }
    WalkedName directory = WalkToName("a/b/", WalkRules{});
    ASSERT_TRUE(directory.status) << "a name ending in '/' is the directory itself";
    EXPECT_TRUE(S_ISDIR(directory.status->st_mode));
}

// Which users besides root and the run's may write a directory, as a run sees its
// status: the owner, every user, the users of a group.
TEST(PathWalk, OtherWritersComeFromTheOwnerTheGroupAndTheMode) {
    const uid_t run_user = ::geteuid();
    const uid_t other = run_user == 4321 ? 4322 : 4321;
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        OtherWriter writer;
    } cases[] = {
        {run_user, 0, 040755, OtherWriter::None},
        {0, 0, 040755, OtherWriter::None},
        {0, 0, 040775, OtherWriter::None},  // root's group: root's users
        {0, 4321, 040775, OtherWriter::Group},
        {0, 4321, 040755, OtherWriter::None},
        {0, 0, 040777, OtherWriter::Anyone},
        {0, 0, 041777, OtherWriter::Anyone},  // /tmp: sticky, but anyone may make files
        {other, 0, 040755, OtherWriter::Owner},
        {other, 0, 040700, OtherWriter::Owner},  // who may give itself the right at any time
    };
    for (const Case& c : cases) {
        struct stat st {};
        st.st_uid = c.owner;
        st.st_gid = c.group;
        st.st_mode = c.mode;
        EXPECT_EQ(OtherWriterOf(st), c.writer)
            << c.owner << " " << c.group << " " << std::oct << c.mode;
    }
    // A sticky directory keeps the entries of root and the run's user, and only while it
    // is theirs: its owner may rename anything in it.
    struct stat tmp {
    }, root_entry{}, other_entry{}, others_tmp{};
    tmp.st_mode = 041777;
    root_entry.st_mode = 040700;
    other_entry.st_uid = other;
    others_tmp.st_mode = 041777;
    others_tmp.st_uid = other;
    EXPECT_TRUE(KeepsFromOthers(tmp, root_entry));
    EXPECT_FALSE(KeepsFromOthers(tmp, other_entry));
    EXPECT_FALSE(KeepsFromOthers(others_tmp, root_entry));
    struct stat own {};
    own.st_mode = 040755;
    EXPECT_TRUE(KeepsFromOthers(own, other_entry)) << "a directory only its owner may write";
}

// Another user who may write the directory above the report's could swap the report's
// directory for another at any moment (renameat2 with RENAME_EXCHANGE, in a loop). Here
// the swap comes at each file operation of a replacement in turn, from the first look at
// the report's name on, the test itself playing that user: the report is replaced in the
// directory first walked to, or the replacement fails, and the file of the directory
// swapped in keeps its text, owner and mode. Both ways of writing: a new file renamed over
// the old one, and a rewrite in place.
TEST(PathWalk, ADirectorySwappedAtAnyStepOfAReplacementIsNeverWrittenIn) {
    constexpr uid_t kReportOwner = 4321;
    for (bool in_place : {false, true}) {
        int swaps = 0;
        for (int k = 1;; ++k) {
            test::ScratchDirectory dir;
            fs::create_directories("gen");
            fs::create_directories("vault");
            WriteBytes("gen/NEWMAIL.BBS", "last week's report");
            if (in_place) fs::create_hard_link("gen/NEWMAIL.BBS", "gen/BULLETIN.BBS");
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown("gen/NEWMAIL.BBS", kReportOwner, 0), 0);
            }
            WriteBytes("vault/NEWMAIL.BBS", "the vault's own file");
            fs::permissions("vault/NEWMAIL.BBS", fs::perms(0600));
            struct stat vault_before {};
            ASSERT_EQ(::stat("vault/NEWMAIL.BBS", &vault_before), 0);
            int seen = 0;
            bool looked = false, swapped = false;
            SetFaultHook([&](FileOp, std::string_view path) {
                looked = looked || path == "gen/NEWMAIL.BBS";
                if (!looked || path.rfind("gen", 0) != 0 || ++seen != k) return 0;
                swapped = ::renameat2(AT_FDCWD, "gen", AT_FDCWD, "vault", RENAME_EXCHANGE) == 0;
                return 0;
            });
            std::string cause;
            try {
                ReplacementRules rules;
                rules.role = "plain report";
                rules.temporary_prefix = "~MF";
                rules.rewrite_in_place = true;
                FileReplacement report("gen/NEWMAIL.BBS", rules);
                report.Write("new report");
                report.Commit();
            } catch (const Error& e) {
                cause = e.what();
            }
            SetFaultHook(nullptr);
            if (!swapped) {
                EXPECT_EQ(cause, "") << "no swap";
                break;
            }
            ++swaps;
            std::string where = std::string(in_place ? "in place" : "renamed") + ", swapped at " +
                                std::to_string(k) + ": " + cause;
            // "gen" is the vault now, and "vault" the report's directory.
            struct stat vault_after {};
            ASSERT_EQ(::stat("gen/NEWMAIL.BBS", &vault_after), 0) << where;
            EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), "the vault's own file") << where;
            EXPECT_EQ(vault_after.st_ino, vault_before.st_ino) << where;
            EXPECT_EQ(vault_after.st_uid, vault_before.st_uid) << where;
            EXPECT_EQ(vault_after.st_mode, vault_before.st_mode) << where;
            EXPECT_EQ(test::Listing("gen"), "NEWMAIL.BBS") << where << ": nothing beside it";
            std::string report = ReadBytes("vault/NEWMAIL.BBS");
            EXPECT_TRUE(report == "new report" || report == "last week's report") << where;
            EXPECT_EQ(test::Listing("vault"), in_place ? "BULLETIN.BBS NEWMAIL.BBS" : "NEWMAIL.BBS")
                << where;
        }
        EXPECT_GT(swaps, 5) << (in_place ? "in place" : "renamed");
    }
}

}  // namespace
}  // namespace marfin::platform
