// The tally sort cycle: each network's records in conference-name order, the same bytes
// as the round trip through text lines and SORT /+5, and each tally file written once.
#include "tally/sort_cycle.h"

#include <gtest/gtest.h>

#include "common/byte_source.h"
#include "common/dos_text.h"
#include "common/error.h"
#include "platform/command.h"
#include "platform/file.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "tally/tally_record.h"

namespace marfin::tally {
namespace {

using test::Conference;
using test::ReadBytes;
using test::ScratchDirectory;
using test::TallyRecordBytes;
using test::WriteBytes;

// What the records become when written out as sort lines, sorted by the SORT command on
// disk and read back line by line: the reference the cycle in memory must match.
std::string SortedOnDisk(const std::string& records) {
    std::string text;
    for (std::size_t r = 0; r + kTallyRecordLength <= records.size(); r += kTallyRecordLength) {
        AppendDosLine(text, records.substr(r, kTallyRecordLength));
    }
    WriteBytes("REF.BAK", text);
    platform::RunCommand(platform::SortCommand("REF.BAK", "REF.DAT"));
    MemorySource sorted(ReadBytes("REF.DAT"));
    DosTextReader reader(sorted);
    std::string out, line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        out += RecordFromSortLine(line);
    }
    return out;
}

TEST(SortTallyRecords, GivesTheBytesOfTheTextRoundTrip) {
    const std::string a = TallyRecordBytes(3, "gardening", 15),
                      b = TallyRecordBytes(12, "Astronomy", 7),
                      c = TallyRecordBytes(27, "Model Railways", 2),
                      d = TallyRecordBytes(5, "Astronomy", 10),
                      e = TallyRecordBytes(6, "Astronomy", 9);
    struct Case {
        const char* name;
        std::string records;
        std::string sorted;  // empty: only compared with the round trip
    } cases[] = {
        {"by name, letter case folded, then by count text", a + b + c + d + e, b + e + d + a + c},
        {"equal keys keep their order",
         TallyRecordBytes(2, "Same", 1) + TallyRecordBytes(1, "Same", 1),
         TallyRecordBytes(2, "Same", 1) + TallyRecordBytes(1, "Same", 1)},
        {"an incomplete last record is dropped", c + a + "x", a + c},
        {"no record at all", "", ""},
        {"a text LF in a name", TallyRecordBytes(1, "Z\nline", 1) + TallyRecordBytes(2, "A", 1),
         ""},
        {"LF then CR in a name", TallyRecordBytes(1, "Z\n\rsplit", 1) + TallyRecordBytes(2, "A", 1),
         ""},
        {"a CR in a name ends its line",
         TallyRecordBytes(1, "Z\rcut", 1) + TallyRecordBytes(2, "A", 1), ""},
        {"a NUL in a name is dropped", TallyRecordBytes(1, std::string("Z\0nul", 5), 1) + a, ""},
        {"a Ctrl-Z ends the text",
         a +
             TallyRecordBytes(1,
                              "Z\x1a"
                              "end",
                              1) +
             b,
         ""},
        {"a record ending in LF", TallyRecordBytes(1, "Q", 1).substr(0, 32) + "\n" + a + b, ""},
    };
    for (const Case& k : cases) {
        ScratchDirectory dir;
        std::string expected = SortedOnDisk(k.records);
        std::string sorted = SortTallyRecords(k.records);
        EXPECT_EQ(sorted, expected) << k.name << test::FirstDifference(expected, sorted);
        if (!k.sorted.empty()) {
            EXPECT_EQ(sorted, k.sorted) << k.name;
        }
    }
}

TEST(RecordFromSortLine, FitsEachFieldFromItsColumns) {
    EXPECT_EQ(RecordFromSortLine(TallyRecordBytes(12, "Astronomy", 7)),
              TallyRecordBytes(12, "Astronomy", 7));
    EXPECT_EQ(RecordFromSortLine(""), std::string(33, ' '));
    EXPECT_EQ(RecordFromSortLine("  12Short  99"), "  12Short  99" + std::string(16, ' ') + "  99");
    EXPECT_EQ(RecordFromSortLine("ab"), "ab  " + std::string(25, ' ') + "ab  ");
}

// A configuration, detail lines tallied over it, and the cycle over its NetworkTable.
struct Cycle {
    explicit Cycle(const std::vector<Conference>& conferences)
        : config(bbs::ParseConferenceConfiguration(test::ConferenceFile(conferences), "MCONF.DAT")),
          names(config),
          tally(config, names) {}
    void Line(std::string_view name, int count) { tally.TallyImportLine(name, count); }
    SortedTallyFiles Run() { return RunTallySortCycle(config.networks, names, tally); }

    bbs::ConferenceConfiguration config;
    TallyNames names;
    ImportTally tally;
};

TEST(TallySortCycle, WritesEachTallyFileOnceInOrderAndHandsTheRecordsOn) {
    ScratchDirectory dir;
    WriteBytes("Part.DAT",
               TallyRecordBytes(2, "b", 1) + TallyRecordBytes(1, "a", 1) + "x");  // made outside
    WriteBytes("Part.BAK", TallyRecordBytes(9, "zzz leftover", 99) + "\r\n");
    WriteBytes("Quiet.BAK", "a work file of a network without mail stays");
    Cycle c({{"b", "Part"}, {"Zebra", "Net"}, {"apple", "Net"}, {"q", "Quiet"}, {"m", "", false}});
    c.Line("b", 1);
    c.Line("Zebra", 2);
    c.Line("apple", 3);
    c.Line("m", 4);
    std::vector<std::pair<platform::FileOp, std::string>> ops;
    platform::SetFaultHook([&](platform::FileOp op, std::string_view path) {
        ops.emplace_back(op, path);
        return 0;
    });
    SortedTallyFiles sorted = c.Run();
    platform::SetFaultHook(nullptr);
    const std::string part = TallyRecordBytes(1, "a", 1) + TallyRecordBytes(2, "b", 2);
    const std::string net = TallyRecordBytes(3, "apple", 3) + TallyRecordBytes(2, "Zebra", 2);
    ASSERT_EQ(sorted.size(), 4u);  // Part, Net, Quiet, Local
    EXPECT_EQ(sorted[0], part);
    EXPECT_EQ(sorted[1], net);
    EXPECT_EQ(sorted[2], std::nullopt);
    EXPECT_EQ(sorted[3], std::nullopt);
    EXPECT_EQ(ReadBytes("Part.DAT"), part) << "the extra byte is gone";
    EXPECT_EQ(ReadBytes("Net.DAT"), net);
    EXPECT_EQ(ReadBytes(".DAT"), TallyRecordBytes(5, "m", 4)) << "outside the table: as tallied";
    EXPECT_EQ(test::Listing("."), ".DAT Net.DAT Part.DAT Quiet.BAK");
    using Op = platform::FileOp;
    std::vector<std::pair<Op, std::string>> expected = {
        {Op::Write, ".DAT"},        {Op::List, "."},
        {Op::Remove, "Part.BAK"},   {Op::Write, "Part.DAT"},
        {Op::Truncate, "Part.DAT"}, {Op::Write, "Net.DAT"},
    };
    EXPECT_EQ(ops, expected) << "one write per file, one cut of the file that shrank, one "
                                "reading of the directory, and no removal of a work file that "
                                "is not there";
}

TEST(TallySortCycle, SetsTheSectionsOfBothPasses) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        int section_after;
        std::vector<int> sections_at_writes;
    } cases[] = {
        {"no tally file", {}, 20, {}},
        {"one network", {"a"}, 21, {20}},
        {"two networks", {"a", "b"}, 21, {20, 21}},
    };
    for (const Case& k : cases) {
        ScratchDirectory dir;
        Cycle c({{"a", "A"}, {"b", "B"}});
        for (const char* line : k.lines) c.Line(line, 1);
        std::vector<int> at_writes;
        platform::SetFaultHook([&](platform::FileOp op, std::string_view) {
            if (op == platform::FileOp::Write) at_writes.push_back(Number(CurrentSection()));
            return 0;
        });
        c.Run();
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(Number(CurrentSection()), k.section_after) << k.name;
        EXPECT_EQ(at_writes, k.sections_at_writes) << k.name;
    }
}

TEST(TallySortCycle, HandlesNamesFullOfShellAndPathSyntax) {
    ScratchDirectory dir;
    std::vector<std::string> networks = {"a;rm -rf", "$(touch x)", "`id`>out", "../../up",
                                         "C:\\DOS"};
    std::vector<Conference> conferences;
    for (const std::string& n : networks) {
        conferences.push_back({"b " + n, n});
        conferences.push_back({"a " + n, n});
    }
    Cycle c(conferences);
    for (const Conference& k : conferences) c.Line(k.name, 1);
    c.Run();
    for (std::size_t i = 0; i < networks.size(); ++i) {
        EXPECT_EQ(ReadBytes(TallyFileName(c.names.BaseName(networks[i]))),
                  TallyRecordBytes(static_cast<int>(2 * i + 2), "a " + networks[i], 1) +
                      TallyRecordBytes(static_cast<int>(2 * i + 1), "b " + networks[i], 1))
            << networks[i];
    }
    EXPECT_EQ(test::Listing("."), "$(touch .DAT .._.._up.DAT C__DOS.DAT `id`>out.DAT a;rm -rf.DAT");
}

}  // namespace
}  // namespace marfin::tally
