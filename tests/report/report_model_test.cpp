// The report model built from a NetworkTable and sorted tally records in memory, the
// widths of its columns, and the two reports rendered from one model.
#include "report/report_model.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/error.h"
#include "report/report_columns.h"
#include "report/report_render.h"
#include "support/bbs_fixture.h"

namespace marfin::report {
namespace {

struct Network {
    std::string name;
    std::int64_t conferences;
    std::optional<std::string> records;  // the sorted tally file, when there is one
};

// A model built the way the plain report's phase builds it.
struct Built {
    bbs::NetworkTable table;
    tally::SortedTallyFiles tallies;
    ReportModel model;
};

void Build(Built& b, const std::vector<Network>& networks, std::string system = "Cedar Hollow") {
    for (const Network& n : networks) {
        b.table.push_back({n.name, n.conferences});
        b.tallies.push_back(n.records);
    }
    DateStamp stamp = DateStampOf({1996, 3, 4, 14, 5, 0});
    b.model = BuildReportModel({"NEWMAIL", std::move(system), stamp, b.tallies}, b.table,
                               {Section::PlainBoxHead, Section::PlainBoxBody});
}

std::string Records(int first, int count, int messages) {
    std::string records;
    for (int i = first; i < first + count; ++i)
        records += test::TallyRecordBytes(i, "Conf " + std::to_string(i), messages);
    return records;
}

TEST(ReportModel, HoldsTheBoxesTheirRowsAndTheTotalsOnce) {
    Built b;
    std::string sample = test::TallyRecordBytes(12, "Astronomy", 7) +
                         test::TallyRecordBytes(3, "Gardening", 15) +
                         test::TallyRecordBytes(27, "Model Railways", 2);
    Build(b, {{"Local", 4, std::nullopt}, {"SampleNet", 5, sample}, {"Quiet", 2, "short"}});
    const ReportModel& m = b.model;
    EXPECT_EQ(m.system_name, "Cedar Hollow");
    EXPECT_EQ(m.date_text, "on Mon Mar 04,1996 at 02:05 pm");

    // Local has no tally file and no box; Quiet's file holds no whole record: a box, no row.
    ASSERT_EQ(m.boxes.size(), 2u);
    EXPECT_EQ(m.boxes[0].name, "SampleNet");
    ASSERT_EQ(m.boxes[0].rows.size(), 2u);
    // The records' bytes as stored, down the left cells and then the right ones.
    EXPECT_EQ(m.boxes[0].rows[0].left.Bytes(), sample.substr(0, 33));
    ASSERT_TRUE(m.boxes[0].rows[0].right);
    EXPECT_EQ(m.boxes[0].rows[0].right->Bytes(), sample.substr(66, 33));
    EXPECT_EQ(m.boxes[0].rows[1].left.Bytes(), sample.substr(33, 33));
    EXPECT_FALSE(m.boxes[0].rows[1].right);
    EXPECT_EQ(m.boxes[1].name, "Quiet");
    EXPECT_TRUE(m.boxes[1].rows.empty());

    ASSERT_EQ(m.totals.size(), 1u);
    EXPECT_EQ(m.totals[0].name, "SampleNet");
    EXPECT_EQ(m.totals[0].conferences, 5);
    EXPECT_EQ(m.totals[0].receiving_mail, 3);
    EXPECT_EQ(m.totals[0].messages_imported, 24);
    EXPECT_EQ(m.grand_total, 24);
}

TEST(ReportModel, RendersThePlainAndTheColourReportFromOneModel) {
    Built b;
    Build(b, {{"ByteNet", 10, Records(1, 7, 40)},
              {"Local", 3, std::nullopt},
              {"PineNet", 6, Records(20, 4, 3)}});
    std::string colour = RenderReport(b.model, ColourSequenceTable());
    std::string plain = RenderReport(b.model, PlainPalette());
    EXPECT_EQ(test::WithoutColour(colour), plain);
    EXPECT_NE(colour, plain);
    // Rendering reads the model and changes nothing: a second rendering is the same, and
    // the totals are those of one count (292, not twice that).
    EXPECT_EQ(RenderReport(b.model, ColourSequenceTable()), colour);
    EXPECT_NE(plain.find("Total messages imported:    292 \xB3"), std::string::npos);
    EXPECT_EQ(plain.find("\x1b"), std::string::npos);
}

TEST(ReportModel, EachLineHasTheWidthOfTheColumnTable) {
    Built b;
    Build(b, {{"ByteNet", 10, Records(1, 5, 40)}, {std::string(40, 'N'), 3, Records(9, 2, 9)}},
          std::string(40, 'S'));
    std::string plain = RenderReport(b.model, PlainPalette());
    std::vector<std::size_t> widths;
    for (std::size_t start = 0, end; (end = plain.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        widths.push_back(end - start);
    // Display codes, product line, the title box (margin 1, 40 + 32 inside, two sides).
    std::vector<std::size_t> expected = {22, 51, 75, 75, 75, 75};
    for (std::size_t rows : {3, 1}) {
        expected.push_back(columns::kSpacerWidth);
        expected.insert(expected.end(), 3 + rows + 1, columns::kBoxWidth);
    }
    expected.push_back(columns::kSpacerWidth);
    expected.insert(expected.end(), 4 + 2 + 3, columns::kBoxWidth);
    expected.insert(expected.end(), {63, columns::kClosingWidth, 7});
    EXPECT_EQ(widths, expected);
}

TEST(ReportModel, FiguresWiderThanTheirColumnsStopIt) {
    struct Case {
        const char* name;
        std::string network;
        std::int64_t conferences;
        int full_records;  // records of 9999 messages, then one more of last
        int last;
        std::string shown_name;  // in the totals row, when the figures fit
        const char* cause;       // when one does not
    } cases[] = {
        {"a name of 20 characters fits", std::string(20, 'n'), 1, 0, 5, std::string(20, 'n'), ""},
        {"a longer name is cut to 20", std::string(21, 'n') + "!", 1, 0, 5, std::string(20, 'n'),
         ""},
        {"15 digits of conferences fit", "Net", 999999999999999, 0, 5, "Net", ""},
        {"and 14 with a minus sign", "Net", -99999999999999, 0, 5, "Net", ""},
        {"16 digits do not", "Net", 1000000000000000, 0, 5, "",
         "the conference count 1000000000000000 is wider than its 15-character column in the "
         "totals box"},
        {"nor 15 with a minus sign", "Net", -100000000000000, 0, 5, "",
         "the conference count -100000000000000 is wider than its 15-character column in the "
         "totals box"},
        {"a grand total of six nines fits", "Net", 1, 100, 99, "Net", ""},
        {"one of a million does not", "Net", 1, 100, 100, "",
         "the grand total of messages 1000000 is wider than its 6-character column in the totals "
         "box"},
        {"a message total of 10 digits names its network, printable", "N\x1b]0;x\a\x9b", 1, 100011,
         0, "",
         "the message total of network 'N\\x1B]0;x\\x07\\x9B', 1000009989 is wider than its "
         "9-character column in the totals box"},
    };
    for (const Case& c : cases) {
        std::string records;
        for (int i = 1; i <= c.full_records; ++i)
            records += test::TallyRecordBytes(i % 10000, "C", 9999);
        records += test::TallyRecordBytes(1, "Last", c.last);
        try {
            Built b;
            Build(b, {{c.network, c.conferences, records}});
            EXPECT_STREQ("", c.cause) << c.name;
            ASSERT_EQ(b.model.totals.size(), 1u) << c.name;
            EXPECT_EQ(b.model.totals[0].name, c.shown_name) << c.name;
            EXPECT_EQ(b.model.grand_total, 9999LL * c.full_records + c.last) << c.name;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.cause) << c.name;
        }
    }
}

}  // namespace
}  // namespace marfin::report
