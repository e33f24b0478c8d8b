// DEL, SORT /+5 and RENAME carried out on literal names, never through a shell.
#include "platform/command.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/files.h"

namespace marfin::platform {
namespace {

using test::Exists;
using test::ReadBytes;
using test::ScratchDirectory;
using test::WriteBytes;

// Nothing runs here, only the spelling is compared. Sort takes its input first and its output
// second, rename the old name first, so swapped arguments would show.
TEST(CommandLine, SpellsTheDosCommands) {
    EXPECT_EQ(CommandLine(DeleteCommand("Local.DAT")), "DEL Local.DAT");
    EXPECT_EQ(CommandLine(SortCommand("Local.BAK", "Local.DAT")), "SORT /+5 <Local.BAK >Local.DAT");
    EXPECT_EQ(CommandLine(RenameCommand("Local.BAK", "Local.DAT")), "RENAME Local.BAK Local.DAT");
}

TEST(RunCommand, DeletesAndIgnoresAMissingFile) {
    ScratchDirectory dir;
    WriteBytes("a.DAT", "x");
    RunCommand(DeleteCommand("a.DAT"));
    EXPECT_FALSE(Exists("a.DAT"));
    RunCommand(DeleteCommand("a.DAT"));  // not there: not noticed
}

TEST(RunCommand, SortsFromTheFifthCharacterIgnoringCaseAndKeepsEqualKeysInOrder) {
    ScratchDirectory dir;
    const std::string unsorted =
        "   1zeta     \r\n"
        "   2Alpha   9\r\n"
        "   3alpha  10\r\n"
        "   4ALPHA   9\r\n"
        "   5beta\r\n"
        "   6\xe9t\xe9\r\n"
        "xy\r\n";
    WriteBytes("n.BAK", unsorted);
    RunCommand(SortCommand("n.BAK", "n.DAT"));
    EXPECT_EQ(ReadBytes("n.DAT"),
              "xy\r\n"
              "   2Alpha   9\r\n"
              "   4ALPHA   9\r\n"
              "   3alpha  10\r\n"
              "   5beta\r\n"
              "   1zeta     \r\n"
              "   6\xe9t\xe9\r\n");
    EXPECT_EQ(ReadBytes("n.BAK"), unsorted);  // the input is left as it was
}

TEST(RunCommand, RenameReplacesTheTarget) {
    ScratchDirectory dir;
    WriteBytes("b.BAK", "new");
    WriteBytes("b.DAT", "old");
    RunCommand(RenameCommand("b.BAK", "b.DAT"));
    EXPECT_EQ(ReadBytes("b.DAT"), "new");
    EXPECT_FALSE(Exists("b.BAK"));
}

TEST(RunCommand, TreatsShellAndPathSyntaxAsPlainNames) {
    ScratchDirectory dir;
    const char* names[] = {"a;touch pwned", "$(touch pwned)", "`touch pwned`", "x|y", "a>b", "* ?",
                           "-rf",           "a b  c"};
    for (const char* base : names) {
        std::string bak = std::string(base) + ".BAK";
        std::string dat = std::string(base) + ".DAT";
        // Whole-line order would keep 1b first. From the fifth character a comes before b, so the
        // bytes read back show that the sort ran on this name.
        WriteBytes(bak, "   1b\r\n   2a\r\n");
        RunCommand(SortCommand(bak, dat));
        RunCommand(DeleteCommand(bak));
        RunCommand(RenameCommand(dat, bak));
        EXPECT_EQ(ReadBytes(bak), "   2a\r\n   1b\r\n") << base;
        RunCommand(DeleteCommand(bak));
    }
    // A shell that ran touch would leave pwned here.
    EXPECT_EQ(test::Listing("."), "");
}

TEST(RunCommand, FailuresThatLoseTheEffectAreErrors) {
    ScratchDirectory dir;
    // The error caught below must carry the section entered here. Sort and rename throw on a
    // missing source, unlike delete.
    EnterSection(Section::SortCommands);
    EXPECT_THROW(RunCommand(SortCommand("missing.BAK", "x.DAT")), Error);
    EXPECT_THROW(RunCommand(RenameCommand("missing.BAK", "x.DAT")), Error);
    // At 130 characters the name alone is over the limit, before DEL is counted.
    std::string long_name(130, 'n');
    try {
        RunCommand(DeleteCommand(long_name));
        FAIL() << "over the 124-character limit";
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::SortCommands);
    }
}

}  // namespace
}  // namespace marfin::platform
