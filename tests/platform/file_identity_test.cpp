// Device and inode of a name: two names for one file are one, a copy is another, and the
// list of guarded files matches only files that are still what was named.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"

namespace marfin::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, TwoNamesForOneFileAreOneFile) {
    test::ScratchDirectory dir;
    test::WriteBytes("MCONF.DAT", "records");
    fs::create_hard_link("MCONF.DAT", "hard.DAT");
    fs::create_symlink("MCONF.DAT", "soft.DAT");
    fs::copy_file("MCONF.DAT", "copy.DAT");
    fs::create_directory("sub");
    struct Case {
        const char* name;
        bool same;
    } cases[] = {{"hard.DAT", true},
                 {"soft.DAT", true},
                 {"./sub/../MCONF.DAT", true},
                 {"copy.DAT", false},
                 {"mconf.dat", false}};  // another file, case-sensitive
    for (const Case& c : cases) {
        EXPECT_EQ(IdentityOf(c.name) == IdentityOf("MCONF.DAT"), c.same) << c.name;
    }
    EXPECT_FALSE(IdentityOf("missing.DAT"));
    EXPECT_EQ(DirectoryOf("bbs/MCONF.DAT"), "bbs");
    EXPECT_EQ(DirectoryOf("MCONF.DAT"), ".");
    EXPECT_EQ(DirectoryOf("/MCONF.DAT"), "/");
}

TEST(FileIdentity, AGuardedFileMatchesOnlyWhileItIsThere) {
    test::ScratchDirectory dir;
    test::WriteBytes("IMPORT.LOG", "log");
    fs::create_hard_link("IMPORT.LOG", "other.LOG");
    GuardFiles({{"IMPORT.LOG", "the import log"}});
    const GuardedFile* guarded = GuardedFileAt("other.LOG");
    ASSERT_NE(guarded, nullptr);
    EXPECT_EQ(guarded->what, "the import log");
    EXPECT_EQ(GuardedFileAt("missing.LOG"), nullptr);
    fs::remove("IMPORT.LOG");
    fs::remove("other.LOG");
    test::WriteBytes("NEWMAIL.BBS", "may take the freed inode");
    EXPECT_EQ(GuardedFileAt("NEWMAIL.BBS"), nullptr);
    GuardFiles({});
}

TEST(FileIdentity, AUserIsNamedByNumberAndByNameWhereItHasOne) {
    EXPECT_EQ(UserName(0), "user 0 (root)");
    EXPECT_EQ(UserName(4321), "user 4321") << "no such user in the password file";
}

}  // namespace
}  // namespace marfin::platform
