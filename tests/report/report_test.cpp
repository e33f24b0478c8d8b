// The plain and colour reports, byte for byte, written from each network's sorted tally
// records (given as tally files in a scratch directory) through the one report model.
#include <gtest/gtest.h>

#include <random>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file.h"
#include "report/colour_report.h"
#include "report/plain_report.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"

namespace marfin::report {
namespace {

using test::ReadBytes;
using test::ReportBytes;
using test::ReportLines;
using test::ScratchDirectory;
using test::WriteBytes;

// What both reports show, as the plain report's phase built it, and the two files.
struct Reports {
    // The bytes read back from NEWMAIL.BBS and NEWMAIL.ANS, whereas the two fields below come from
    // the model in memory, so a test can hold the files against the model.
    std::string plain, colour;
    std::vector<TotalsRow> totals;
    std::int64_t grand_total;
};

// The grand total on a report's total line.
std::int64_t ShownGrandTotal(const std::string& report) {
    // Colour is stripped first because the colour report puts a colour code between the label and
    // the number, which would otherwise land in the six characters parsed below.
    std::string visible = test::WithoutColour(report);
    std::string_view label = "Total messages imported: ";
    std::size_t at = visible.find(label);
    EXPECT_NE(at, std::string::npos);
    // The number stands right-aligned in six characters, and stoll skips the leading blanks: "
    // 24" gives 24. A report without the label fails the expectation above and yields -1 rather
    // than an exception from substr.
    return at == std::string::npos ? -1 : std::stoll(visible.substr(at + label.size(), 6));
}

// Runs both reports in the current directory, so the caller must already hold a ScratchDirectory
// and have written its tally files there. An Error from either report passes straight through to
// the caller. The default stamp shows as "Mon Mar 04,1996 at 02:05 pm".
Reports Write(const std::string& system_name, bbs::NetworkTable networks,
              const DateStamp& stamp = DateStampOf({1996, 3, 4, 14, 5, 0})) {
    // The tally files the test has written in the scratch directory stand for the
    // sorted records of the networks.
    std::vector<std::string> names;
    for (const auto& entry : networks) names.push_back(entry.Name);
    tally::TallyNames tally_names(names);
    tally::SortedTallyFiles tallies;
    // The tallies must stand in the same order as the networks, one entry each, so a network
    // without a file still gets its nullopt. An absent file and an empty one differ: the first
    // gives the network no box, the second a box without rows.
    for (const auto& entry : networks) {
        std::string file = tally::TallyFileName(tally_names.BaseName(entry.Name));
        tallies.push_back(platform::FileExists(file) ? std::optional(ReadBytes(file))
                                                     : std::nullopt);
    }
    ReportInput input{"NEWMAIL", system_name, stamp, tallies};
    // The plain report has to come first: it builds the model, and the colour report is given only
    // that model and the report base, not the tallies. A failure here therefore leaves the colour
    // report untouched.
    ReportModel model = WritePlainReport(input, networks);
    WriteColourReport(input.report_base, model);
    return {ReadBytes("NEWMAIL.BBS"), ReadBytes("NEWMAIL.ANS"), model.totals, model.grand_total};
}

// Keeps the entries in the order given. The number is the network's count of conferences, which
// the totals box shows under "In The Network"; it is independent of how many tally records the
// test writes.
bbs::NetworkTable Table(std::initializer_list<std::pair<const char*, int>> entries) {
    bbs::NetworkTable table;
    for (auto [name, count] : entries) table.push_back({name, count});
    return table;
}

// The file name is the network name SampleNet cut to eight characters. The records are in name
// order, not number order, and their counts add up to 7 + 15 + 2 = 24.
void WriteSampleNet() {
    WriteBytes("SampleNe.DAT", test::TallyRecordBytes(12, "Astronomy", 7) +
                                   test::TallyRecordBytes(3, "Gardening", 15) +
                                   test::TallyRecordBytes(27, "Model Railways", 2));
}

TEST(Reports, WorkedExampleComesOutByteForByte) {
    ScratchDirectory dir;
    WriteSampleNet();
    Reports r = Write("Cedar Hollow", Table({{"Local", 4}, {"SampleNet", 5}}));
    // In the expected text a middle dot stands for a space, so that runs of blanks and trailing
    // blanks can be seen and counted. Three records fill two rows: 12 and 3 on the left, 27 on the
    // right.
    EXPECT_EQ(r.plain, ReportBytes(
                           R"(@MOREON@@BREAKON@@CLS@
·························MarrowfinchTallySheet·v1.0
···············┌────────────────────────────────────────────┐
···············│·QWK·Insertion·Statistics·for:·Cedar·Hollow·│
···············│·······on·Mon·Mar·04,1996·at·02:05·pm·······│
···············└────────────────────────────────────────────┘
··············································································
┌·SampleNet·────────────────────────────────────────────────────────────────┐
│·Area·Description···············Msgs···Area·Description···············Msgs·│
├─────────────────────────────────────┬─────────────────────────────────────┤
│···12·Astronomy····················7·│···27·Model·Railways···············2·│
│····3·Gardening···················15·│·····································│
└─────────────────────────────────────┴─────────────────────────────────────┘
··············································································
┌·TOTALS·───────────────────────────────────────────────────────────────────┐
│·························Conferences···········Conferences········Messages·│
│·Network··············In·The·Network········Receiving·Mail········Imported·│
├───────────────────────────────────────────────────────────────────────────┤
│·SampleNet·························5·····················3··············24·│
├───────────────────────────────────────────────────────────────────────────┤
│···········································Total·messages·imported:·····24·│
└───────────────────────────────────────────────────────────────────────────┘
················Marfin·v1.0·*·Oakmire·Software·*·(555)·555-0147
···············································································
@PAUSE@
)"));
    // The same layout with each colour change written as a name in braces. A colour lasts until
    // the next one, also over line ends, so some lines begin without a code, and moving one code
    // changes the look of what follows.
    EXPECT_EQ(r.colour, ReportBytes(
                            R"({White}@MOREON@@BREAKON@@CLS@
·························{Green}MarrowfinchTallySheet·v1.0
{Blue}···············┌────────────────────────────────────────────┐
···············│{White}·QWK·Insertion·Statistics·for:·{Cyan}Cedar·Hollow·{Blue}│
···············│{White}·······on·Mon·Mar·04,1996·at·02:05·pm·······{Blue}│
···············└────────────────────────────────────────────┘
··············································································
{Blue}┌{White}·SampleNet·{Blue}────────────────────────────────────────────────────────────────┐
{Blue}│{Yellow}·Area·Description···············Msgs···Area·Description···············Msgs·{Blue}│
├─────────────────────────────────────┬─────────────────────────────────────┤
{Blue}│·{Cyan}··12·{White}Astronomy·················{Cyan}···7·{Blue}│{Cyan}···27·{White}Model·Railways············{Cyan}···2·{Blue}│
{Blue}│·{Cyan}···3·{White}Gardening·················{Cyan}··15·{Blue}│·····································{Blue}│
{Blue}└─────────────────────────────────────┴─────────────────────────────────────┘
··············································································
{Blue}┌{Green}·TOTALS·{Blue}───────────────────────────────────────────────────────────────────┐
│{Yellow}·························Conferences···········Conferences········Messages·{Blue}│
│{Yellow}·Network··············In·The·Network········Receiving·Mail········Imported·{Blue}│
{Blue}├───────────────────────────────────────────────────────────────────────────┤
│·{White}SampleNet·························{Cyan}5·····················{White}3··············{Cyan}24·{Blue}│
├───────────────────────────────────────────────────────────────────────────┤
│{Yellow}···········································Total·messages·imported:·····{White}24·{Blue}│
└───────────────────────────────────────────────────────────────────────────┘
{DarkGrey}················Marfin·v1.0·*·Oakmire·Software·*·(555)·555-0147
···············································································
{White}@PAUSE@
)"));
    EXPECT_EQ(r.grand_total, 24);
    EXPECT_EQ(ShownGrandTotal(r.colour), 24);  // counted once, not 48
    ASSERT_EQ(r.totals.size(), 1u);            // Local has no tally file, so no row
    EXPECT_EQ(r.totals[0].name, "SampleNet");
    EXPECT_EQ(r.totals[0].conferences, 5);
    EXPECT_EQ(r.totals[0].receiving_mail, 3);
    EXPECT_EQ(r.totals[0].messages_imported, 24);
}

// The box is the name's length plus 34 wide with its borders, and its left margin is 21 less half
// the name's length, rounded down: 11 characters give 21 - 5 = 16.
TEST(Reports, TitleBoxIsLaidOutFromTheSystemNameLength) {
    struct Case {
        std::string name;
        // The date text is 30 characters, so the two fills share the name's length plus 2. An odd
        // blank goes to the right: 11 characters leave 13, split 6 and 7.
        std::size_t margin, left_fill, right_fill;
    } cases[] = {{"", 21, 1, 1},
                 {"Eleven Char", 16, 6, 7},
                 {"Twelve Chars", 15, 7, 7},
                 {std::string(40, 'N'), 1, 21, 21}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        auto lines = ReportLines(Write(c.name, Table({{"Local", 1}})).plain);
        // The title text before the name takes 31 characters and the blank after it one more,
        // hence 32.
        std::size_t inner = c.name.size() + 32;
        EXPECT_EQ(lines[2],
                  std::string(c.margin, ' ') + "\xDA" + std::string(inner, '\xC4') + "\xBF");
        EXPECT_EQ(lines[3], std::string(c.margin, ' ') +
                                "\xB3 QWK Insertion Statistics for: " + c.name + " \xB3");
        EXPECT_EQ(lines[4], std::string(c.margin, ' ') + "\xB3" + std::string(c.left_fill, ' ') +
                                "on Mon Mar 04,1996 at 02:05 pm" + std::string(c.right_fill, ' ') +
                                "\xB3");
        // Only the length of the bottom border is checked here; its characters are covered by the
        // worked example.
        EXPECT_EQ(lines[5].size(), c.margin + inner + 2);
    }
}

// The left column takes the first half of the records and the odd one, and the right column the
// rest: five records give 1, 2, 3 on the left and 4, 5 on the right. A 0 in the expected pairs
// means an empty right cell.
TEST(Reports, BodyRowsPairTheFirstHalfWithTheSecond) {
    // Which records stand left and right on each row, for 0 to 5 records.
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {}, {{1, 0}}, {{1, 2}}, {{1, 3}, {2, 0}}, {{1, 3}, {2, 4}}, {{1, 4}, {2, 5}, {3, 0}}};
    for (int n = 0; n <= 5; ++n) {
        ScratchDirectory dir;
        std::string records;
        for (int i = 1; i <= n; ++i)
            records += test::TallyRecordBytes(i, "Conf " + std::to_string(i), i);
        WriteBytes("Net.DAT", records);
        // With n = 0 the tally file exists but is empty, which is the case of a box without body
        // rows.
        Reports r = Write("X", Table({{"Net", 9}}));
        auto lines = ReportLines(r.plain);
        std::vector<std::pair<int, int>> rows;
        for (std::size_t k = 10; lines[k][0] == '\xB3'; ++k) {
            int left = std::stoi(lines[k].substr(2, 4));
            // The right cell's number occupies columns 40 to 43. It is right-aligned, so a blank
            // in column 43 means no record, and stoi, which throws on blanks alone, must not be
            // called.
            int right =
                lines[k][40] == ' ' && lines[k][43] == ' ' ? 0 : std::stoi(lines[k].substr(40, 4));
            EXPECT_EQ(lines[k].size(), 77u);
            rows.push_back({left, right});
        }
        EXPECT_EQ(rows, expected[static_cast<std::size_t>(n)]) << n << " records";
        // Record i holds i messages, so five records make 15.
        EXPECT_EQ(r.grand_total, n * (n + 1) / 2);
        // A box with no whole record still shows, but gets no totals row.
        bool has_totals_row = r.plain.find("\xB3 Net     ") != std::string::npos;
        // The search text starts with the side border, which the box title does not, and its
        // blanks after "Net" keep the heading "Network" from matching.
        EXPECT_EQ(has_totals_row, n > 0) << n;
    }
}

TEST(Reports, EmptyReportHasTheTotalsBoxAlone) {
    ScratchDirectory dir;
    Reports r = Write("Cedar Hollow", Table({{"Local", 4}}));
    auto lines = ReportLines(r.plain);
    ASSERT_EQ(lines.size(), 17u);  // lines 1-7, 14-17 and 19-24
    EXPECT_EQ(lines[6], std::string(78, ' '));
    EXPECT_EQ(lines[7],
              ReportBytes(
                  "┌·TOTALS·───────────────────────────────────────────────────────────────────┐"));
    EXPECT_EQ(lines[12],
              ReportBytes(
                  "│···········································Total·messages·imported:······0·│"));
    auto colour = ReportLines(r.colour);
    EXPECT_EQ(
        colour[12],
        ReportBytes("│{Yellow}···········································Total·messages·imported:"
                    "······{White}0·{Blue}│"));
}

TEST(Reports, TotalsRowCutsALongNameAndFitsSixDigitTotals) {
    ScratchDirectory dir;
    std::string records;
    // 100 records of 9999 make 999,900, and the last record's 99 brings the total to 999,999, the
    // largest that six digits hold.
    for (int i = 1; i <= 100; ++i)
        records += test::TallyRecordBytes(i, "C" + std::to_string(i), 9999);
    records += test::TallyRecordBytes(101, "Last", 99);  // 999,999 in all: six digits fit
    std::string name = "An International Network";       // 24 characters, cut to 20
    WriteBytes("An Inter.DAT", records);
    Reports r = Write("X", Table({{name.c_str(), 101}}));
    EXPECT_EQ(r.grand_total, 999999);
    auto lines = ReportLines(r.plain);
    std::string row = ReportBytes(
        "│·An·International·Net············101···················101··········999999·│");
    // Finding the row as a whole line checks the cut name and the alignment of all three number
    // columns at once.
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end());
    EXPECT_NE(r.plain.find("Total messages imported: 999999 \xB3"), std::string::npos);
}

// Compares the two reports on random boards, so a change to the layout of one that is not made in
// the other shows up without a golden text.
TEST(Reports, WithoutColourTheColourReportIsThePlainReport) {
    // The fixed seed gives the same sequence of random numbers on each run, so a round that fails
    // can be run again.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        ScratchDirectory dir;
        bbs::NetworkTable table;
        int networks = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < networks; ++k) {
            // The digit in fourth place keeps the names different even when they are cut to eight
            // characters, so no two networks share a tally file.
            std::string name = "Net" + std::to_string(k) + std::string(random() % 15, 'x');
            table.push_back({name, static_cast<std::int64_t>(random() % 50)});
            if (random() % 4 == 0) continue;  // no tally file
            std::string records;
            int count = static_cast<int>(random() % 12);
            // Names of up to 29 characters and counts from -999 to 1000 exercise cutting and minus
            // signs. With at most 4 networks of 11 records the total stays between -43,956 and
            // 44,000, which fits the six-character column.
            for (int i = 0; i < count; ++i) {
                records +=
                    test::TallyRecordBytes(static_cast<int>(random() % 9999),
                                           std::string(random() % 30, static_cast<char>('a' + k)),
                                           static_cast<int>(random() % 2000) - 999);
            }
            records += std::string(random() % 33, '7');  // a partial record is ignored
            // Write looks for the file under TallyNames::BaseName. If the two names did not agree,
            // the network would count as having no tally file and the round would test less
            // without failing.
            WriteBytes(tally::PlainBaseName(name) + ".DAT", records);
        }
        std::string system(random() % 41, 'S');
        Reports r = Write(system, table, DateStampOf({1999, 12, 31, 0, 15, 0}));
        EXPECT_EQ(test::WithoutColour(r.colour), r.plain) << "round " << round;
        EXPECT_EQ(ShownGrandTotal(r.plain), r.grand_total) << "round " << round;
        EXPECT_EQ(ShownGrandTotal(r.colour), r.grand_total) << "round " << round;
    }
}

// What is left after a run that may fail; section is 0 when no Error was thrown.
struct Outcome {
    int section;
    std::string plain, colour;
};

// A run of both reports over earlier reports "old BBS" and "old ANS".
Outcome WriteOverOldReports(bbs::NetworkTable table) {
    // Known old contents let a test tell a report that was replaced from one left alone.
    WriteBytes("NEWMAIL.BBS", "old BBS");
    WriteBytes("NEWMAIL.ANS", "old ANS");
    Outcome o{0, "", ""};
    // Only marfin's Error becomes an outcome. Another exception passes through and fails the test.
    try {
        Write("X", std::move(table));
    } catch (const Error& e) {
        o.section = Number(e.InSection());
    }
    o.plain = ReadBytes("NEWMAIL.BBS");
    o.colour = ReadBytes("NEWMAIL.ANS");
    EXPECT_EQ(test::Listing(".").find("~MF"), std::string::npos) << "temporary file left";
    return o;
}

TEST(Reports, ValuesTooWideForTheTotalsBoxStopInSection24) {
    struct Case {
        const char* name;
        const char* network;
        // Each record counts 9999 messages, so 101 make 1,009,899, too wide for the grand total
        // but not for a network's own column. 100,011 is the fewest that reach ten digits; the
        // grand total is then too wide as well, but the cause names the network's.
        int records;
        const char* cause;
    } cases[] = {
        {"grand total of one million", "Big", 101,
         "the grand total of messages 1009899 is wider than its 6-character column in the totals "
         "box"},
        {"network total of ten digits", "Big", 100011,
         "the message total of network 'Big', 1000009989 is wider than its 9-character column in "
         "the "
         "totals box"},
        // The name is shown as every name in a cause: no byte a terminal would act on.
        {"network total of a name with an escape and a bell", "B\x1b[2Jig\a", 100011,
         "the message total of network 'B\\x1B[2Jig\\x07', 1000009989 is wider than its "
         "9-character column in the totals box"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        std::string records;
        // The remainder keeps conference numbers within four digits while the number of records
        // goes far beyond that.
        for (int i = 1; i <= c.records; ++i)
            records += test::TallyRecordBytes(i % 10000, "C", 9999);
        std::string tally_file = tally::PlainBaseName(c.network) + ".DAT";
        WriteBytes(tally_file, records);
        WriteBytes("NEWMAIL.BBS", "old BBS");
        WriteBytes("NEWMAIL.ANS", "old ANS");
        try {
            Write("X", Table({{c.network, 1}}));
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::PlainBoxBody) << c.name;
            EXPECT_STREQ(e.what(), c.cause);
        }
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "old BBS") << c.name;
        EXPECT_EQ(ReadBytes("NEWMAIL.ANS"), "old ANS") << c.name;
        // The whole directory is compared, so a leftover file of any name fails the test.
        EXPECT_EQ(test::Listing("."), tally_file + " NEWMAIL.ANS NEWMAIL.BBS")
            << "no temporary file left";
    }
}

TEST(Reports, FailuresReportTheirSections) {
    struct Case {
        const char* name;
        platform::FileOp op;
        // A part of the path is enough to match, which is how the temporary files are caught by
        // "~MF" without their full names.
        std::string_view path;
        int nth;  // which matching operation fails
        int section;
        // Whether NEWMAIL.BBS holds the new report afterwards: true for the colour report's
        // failures, because the plain report is already in place by then.
        bool new_plain;
    } cases[] = {
        {"plain report cannot be created", platform::FileOp::Open, "NEWMAIL.BBS", 1, 22, false},
        {"plain report cannot be written", platform::FileOp::Write, "NEWMAIL.BBS", 1, 24, false},
        {"plain report cannot be named", platform::FileOp::Link, "~MF", 1, 24, false},
        {"plain report cannot be renamed", platform::FileOp::Rename, "~MF", 1, 24, false},
        {"colour report cannot be created", platform::FileOp::Open, "NEWMAIL.ANS", 1, 25, true},
        {"colour report cannot be synced", platform::FileOp::Sync, "NEWMAIL.ANS", 1, 27, true},
        {"colour report keeps no owner", platform::FileOp::Chown, "NEWMAIL.ANS", 1, 27, true},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteBytes("Net.DAT", test::TallyRecordBytes(1, "A", 5));
        // Counts only operations that match both kind and path. Just the nth of them fails with
        // EIO; later ones go through, so the cleanup after the failure is not disturbed by this
        // hook.
        int seen = 0;
        platform::SetFaultHook([&](platform::FileOp op, std::string_view path) {
            bool match = op == c.op && path.find(c.path) != std::string_view::npos;
            return match && ++seen == c.nth ? EIO : 0;
        });
        Outcome o = WriteOverOldReports(Table({{"Net", 1}}));
        // The hook refers to seen and c, so it must be gone before this round of the loop ends.
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(o.section, c.section) << c.name;
        EXPECT_EQ(o.plain == "old BBS", !c.new_plain) << c.name;
        // The old colour report survives in each case: the plain report's failures come before it
        // is begun, and its own come before it is replaced.
        EXPECT_EQ(o.colour, "old ANS") << c.name;
    }
}

TEST(Reports, TakeTheRecordsFromMemoryAndNeverTouchATallyFile) {
    ScratchDirectory dir;
    WriteBytes("Net.DAT", test::TallyRecordBytes(1, "A", 5));
    // Holds copies of the paths, since the hook is only lent a view of each.
    std::vector<std::string> touched;
    platform::SetFaultHook([&](platform::FileOp op, std::string_view path) {
        // The test's own look at which tally files exist is no touch.
        if (op != platform::FileOp::Probe && path.find(".DAT") != std::string_view::npos)
            touched.emplace_back(path);
        return 0;
    });
    // Write itself reads Net.DAT through test::ReadBytes while the hook is set. The empty list
    // expected below relies on that helper not passing through the hook.
    Reports r = Write("X", Table({{"Net", 1}}));
    platform::SetFaultHook(nullptr);
    EXPECT_EQ(touched, std::vector<std::string>{});
    EXPECT_EQ(r.grand_total, 5);
    EXPECT_EQ(ShownGrandTotal(r.colour), 5);
}

TEST(Reports, NewReportsGetTheUsualModeAndReplacedOnesKeepTheirs) {
    ScratchDirectory dir;
    // The mask belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    mode_t old_mask = ::umask(022);
    Write("X", Table({{"Local", 1}}));
    EXPECT_EQ(std::filesystem::status("NEWMAIL.BBS").permissions(), std::filesystem::perms(0644));
    // Mask 022 takes the group's write permission from a new file, 0666 becoming 0644. Finding
    // 0664 after the second run thus shows that the mode came from the replaced report.
    std::filesystem::permissions("NEWMAIL.ANS", std::filesystem::perms(0664));
    Write("X", Table({{"Local", 1}}));
    EXPECT_EQ(std::filesystem::status("NEWMAIL.ANS").permissions(), std::filesystem::perms(0664));
    ::umask(old_mask);
}

}  // namespace
}  // namespace marfin::report
