// The tally sort cycle: records out as text, sorted by name, back in as records.
#include "tally/sort_cycle.h"

#include <gtest/gtest.h>

#include "support/bbs_fixture.h"
#include "support/files.h"

namespace marfin::tally {
namespace {

using test::ReadBytes;
using test::ScratchDirectory;
using test::TallyRecordBytes;
using test::WriteBytes;

void Cycle(const std::vector<std::string>& network_names) {
    bbs::NetworkTable table;
    for (const std::string& n : network_names) table.push_back({n, 1, 0, 0});
    RunTallySortCycle(table, TallyNames(network_names));
}

TEST(TallySortCycle, SortsByConferenceNameThenCountText) {
    ScratchDirectory dir;
    WriteBytes("Local.DAT", TallyRecordBytes(3, "gardening", 15) + TallyRecordBytes(12, "Astronomy", 7) +
                                TallyRecordBytes(27, "Model Railways", 2) +
                                TallyRecordBytes(5, "Astronomy", 10) + TallyRecordBytes(6, "Astronomy", 9));
    Cycle({"Local"});
    EXPECT_EQ(ReadBytes("Local.DAT"),
              TallyRecordBytes(12, "Astronomy", 7) + TallyRecordBytes(6, "Astronomy", 9) +
                  TallyRecordBytes(5, "Astronomy", 10) + TallyRecordBytes(3, "gardening", 15) +
                  TallyRecordBytes(27, "Model Railways", 2));
    EXPECT_EQ(test::Listing("."), "Local.DAT");
}

TEST(TallySortCycle, HandlesPartialEmptyAndMissingFiles) {
    ScratchDirectory dir;
    WriteBytes("Part.DAT", TallyRecordBytes(2, "b", 1) + TallyRecordBytes(1, "a", 1) +
                               TallyRecordBytes(3, "c", 1) + "x");  // 100 bytes
    WriteBytes("Empty.DAT", "");
    WriteBytes("Empty.BAK", "stale lines left by a stopped run\r\n");
    WriteBytes("Part.BAK", TallyRecordBytes(9, "zzz leftover", 99) + "\r\n");
    Cycle({"Part", "Empty", "Absent"});
    EXPECT_EQ(ReadBytes("Part.DAT"),
              TallyRecordBytes(1, "a", 1) + TallyRecordBytes(2, "b", 1) + TallyRecordBytes(3, "c", 1));
    EXPECT_EQ(ReadBytes("Empty.DAT"), "");
    EXPECT_EQ(test::Listing("."), "Empty.DAT Part.DAT");
}

TEST(RecordFromSortLine, FitsEachFieldFromItsColumns) {
    EXPECT_EQ(RecordFromSortLine(TallyRecordBytes(12, "Astronomy", 7)), TallyRecordBytes(12, "Astronomy", 7));
    EXPECT_EQ(RecordFromSortLine(""), std::string(33, ' '));
    EXPECT_EQ(RecordFromSortLine("  12Short  99"), "  12Short  99" + std::string(16, ' ') + "  99");
    EXPECT_EQ(RecordFromSortLine("ab"), "ab  " + std::string(25, ' ') + "ab  ");
}

TEST(TallySortCycle, HandlesNamesFullOfShellAndPathSyntax) {
    ScratchDirectory dir;
    std::vector<std::string> networks = {"a;rm -rf", "$(touch x)", "`id`>out", "../../up", "C:\\DOS"};
    TallyNames names(networks);
    for (const std::string& n : networks) {
        WriteBytes(TallyFileName(names.BaseName(n)), TallyRecordBytes(2, "b", 1) + TallyRecordBytes(1, "a", 1));
    }
    Cycle(networks);
    for (const std::string& n : networks) {
        EXPECT_EQ(ReadBytes(TallyFileName(names.BaseName(n))),
                  TallyRecordBytes(1, "a", 1) + TallyRecordBytes(2, "b", 1)) << n;
    }
    EXPECT_EQ(test::Listing("."), "$(touch .DAT .._.._up.DAT C__DOS.DAT `id`>out.DAT a;rm -rf.DAT");
}

}  // namespace
}  // namespace marfin::tally
