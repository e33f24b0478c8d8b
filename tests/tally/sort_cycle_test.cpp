// The tally sort cycle: each network's records in conference-name order, the same bytes
// as the round trip through text lines and SORT /+5, and each tally file written once.
#include "tally/sort_cycle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>

#include "common/error.h"
#include "platform/fault_seam.h"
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

// A record with these exact 25 bytes as its name field, whatever bytes they are.
std::string RecordWithName(int number, std::string_view name_field, int count) {
    std::string record = TallyRecordBytes(number, "", count);
    record.replace(kNameOffset, kNameWidth,
                   std::string(name_field).append(kNameWidth, ' ').substr(0, kNameWidth));
    return record;
}

// Each case's sorted bytes are worked out by hand from the round trip: the records
// written as lines with CR LF, cut by the DOS text rules, ordered by their text from
// the fifth character with letter case folded (a shorter key that starts a longer one
// first, equal keys in their order), written again with CR LF, cut again, and each line
// made a record of its first 4, its next 25 and its last 4 characters.
TEST(SortTallyRecords, GivesTheBytesOfTheTextRoundTrip) {
    const std::string a = TallyRecordBytes(3, "gardening", 15),
                      b = TallyRecordBytes(12, "Astronomy", 7),
                      c = TallyRecordBytes(27, "Model Railways", 2),
                      d = TallyRecordBytes(5, "Astronomy", 10),
                      e = TallyRecordBytes(6, "Astronomy", 9), z = TallyRecordBytes(2, "A", 1);
    const std::string blanks24(24, ' ');
    struct Case {
        const char* name;
        std::string records;
        std::string sorted;
    } cases[] = {
        {"by name, letter case folded, then by count text", a + b + c + d + e, b + e + d + a + c},
        {"equal keys keep their order",
         TallyRecordBytes(2, "Same", 1) + TallyRecordBytes(1, "Same", 1),
         TallyRecordBytes(2, "Same", 1) + TallyRecordBytes(1, "Same", 1)},
        {"bytes above 127 come after the letters",
         RecordWithName(1, "\xe9t\xe9", 1) + TallyRecordBytes(2, "zeta", 1),
         TallyRecordBytes(2, "zeta", 1) + RecordWithName(1, "\xe9t\xe9", 1)},
        {"an incomplete last record is dropped", c + a + "x", a + c},
        {"no record at all", "", ""},
        // A lone LF is text: the record stays one line of 33 characters.
        {"a text LF in a name", RecordWithName(1, "Z\nline", 1) + z,
         z + RecordWithName(1, "Z\nline", 1)},
        // A CR after a text LF is text too.
        {"LF then CR in a name", RecordWithName(1, "Z\n\rsplit", 1) + z,
         z + RecordWithName(1, "Z\n\rsplit", 1)},
        // "   1Z" and "cut" + 20 blanks + "   1" are lines of their own; the second has the
        // lowest key (blanks from its fifth character), and "   1Z" ends in "  1Z".
        {"a CR in a name ends its line", RecordWithName(1, "Z\rcut", 1) + z,
         "cut " + std::string(22, ' ') + "1  " + "   1" + z + "   1Z" + blanks24 + "  1Z"},
        // The NUL is dropped: a line of 32 characters whose name field takes the first
        // blank of the count, and whose last 4 characters are the count.
        {"a NUL in a name is dropped", RecordWithName(1, std::string("Z\0nul", 5), 1) + a,
         a + "   1Znul" + std::string(21, ' ') + "   1"},
        // The text ends at the Ctrl-Z: b is gone, "   1Z" is the last line.
        {"a Ctrl-Z ends the text",
         a +
             RecordWithName(1,
                            "Z\x1a"
                            "end",
                            1) +
             b,
         a + "   1Z" + blanks24 + "  1Z"},
        // LF, CR LF: the CR after the text LF is text, so the record and a make one line
        // of 68 characters, whose last 4 are a's count.
        {"a record ending in LF", TallyRecordBytes(1, "Q", 1).substr(0, 32) + "\n" + a + b,
         b + "   1Q" + blanks24 + "  15"},
    };
    for (const Case& k : cases) {
        std::string sorted = SortTallyRecords(k.records);
        EXPECT_EQ(sorted, k.sorted) << k.name << test::FirstDifference(k.sorted, sorted);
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
        : config(test::Configuration(test::ConferenceFile(conferences))),
          names(config),
          tally(config, names) {}
    void Line(std::string_view name, int count) {
        DetailLine line{name, count};
        tally.Add(std::span<const DetailLine>(&line, 1));
    }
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

// The soft limit on open files lowered for a test so that only the next `kept`
// descriptors lie in its lower half; restored afterwards.
class FewDescriptors {
public:
    explicit FewDescriptors(int kept) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest_free);
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(2 * (lowest_free + kept));
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

TEST(TallySortCycle, FilesClosedOnceMadeAreOpenedAgainForTheirWrite) {
    std::vector<Conference> conferences;
    for (int i = 0; i < 6; ++i) conferences.push_back({"c", "N" + std::to_string(i)});
    struct Case {
        const char* name;
        int failing_open;        // of N4.DAT, counted from its creation; 0: none
        int section;             // where the cycle stops, or 0
        std::vector<int> opens;  // of each tally file
    } cases[] = {
        {"no failure", 0, 0, {1, 1, 1, 2, 2, 2}},
        {"the second open of a closed file fails", 2, 21, {1, 1, 1, 2, 2, 1}},
    };
    for (const Case& k : cases) {
        ScratchDirectory dir;
        std::map<std::string, int> opens;
        std::optional<Error> failure;
        {
            FewDescriptors few(3);
            Cycle c(conferences);
            platform::SetFaultHook([&](platform::FileOp op, std::string_view path) {
                if (op != platform::FileOp::Open) return 0;
                int n = ++opens[std::string(path)];
                return path == "N4.DAT" && n == k.failing_open ? EIO : 0;
            });
            c.Line("c", 1);
            try {
                c.Run();
            } catch (const Error& e) {
                failure = e;
            }
            platform::SetFaultHook(nullptr);
        }
        std::vector<int> counted;
        for (int i = 0; i < 6; ++i) counted.push_back(opens["N" + std::to_string(i) + ".DAT"]);
        EXPECT_EQ(counted, k.opens) << k.name;
        EXPECT_EQ(failure ? Number(failure->InSection()) : 0, k.section) << k.name;
        if (failure) {
            EXPECT_STREQ(failure->what(), "cannot open tally file 'N4.DAT': Input/output error");
        }
        for (int i = 0; i < (failure ? 4 : 6); ++i) {
            EXPECT_EQ(ReadBytes("N" + std::to_string(i) + ".DAT"), TallyRecordBytes(i + 1, "c", 1))
                << k.name << ", N" << i;
        }
    }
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
