// A tally file's bytes seen as its records: only whole records, each field as stored, and
// the number and the count read by the count rule.
#include "tally/tally_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace marfin::tally {
namespace {

TEST(TallyRecords, AreTheWholeRecordsOfTheBytesFieldByField) {
    // The three texts keep the padding of the stored fields, so a trimmed field would not compare
    // equal. The fields are 4, 25 and 4 characters wide, which makes 33 bytes a record.
    struct Seen {
        std::string number, name, count;
        std::int64_t number_value, count_value;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Seen> records;
    } cases[] = {
        {"no bytes", "", {}},
        {"two records",
         test::TallyRecordBytes(12, "Astronomy", 7) + test::TallyRecordBytes(3, "Chat", 1234),
         {{"  12", "Astronomy                ", "   7", 12, 7},
          {"   3", "Chat                     ", "1234", 3, 1234}}},
        {"an incomplete last record is none",
         test::TallyRecordBytes(1, "Main", 2) + std::string(32, 'x'),
         {{"   1", "Main                     ", "   2", 1, 2}}},
        {"a negative count and a name of 25 characters",
         test::TallyRecordBytes(9999, "Twenty-five characters!!!", -999),
         {{"9999", "Twenty-five characters!!!", "-999", 9999, -999}}},
        {"fields that are no numbers read as 0",
         "abcd" + std::string(25, ' ') + "  x1",
         {{"abcd", std::string(25, ' '), "  x1", 0, 0}}},
    };
    // Iterating and size() are checked separately and have to agree: the 32 trailing x are one
    // byte short of a record, so they may neither be visited nor counted.
    for (const Case& c : cases) {
        std::vector<Seen> seen;
        TallyRecords records(c.bytes);
        for (TallyRecordView r : records) {
            // The fields are copied into strings, so seen holds plain values that can be compared
            // after the loop has moved on.
            seen.push_back({std::string(r.NumberField()), std::string(r.NameField()),
                            std::string(r.CountField()), r.Number(), r.Count()});
            // The number and the name lie side by side, so their joint view is the first 29 bytes
            // of the record, padding included.
            EXPECT_EQ(r.NumberAndName(), std::string(r.NumberField()) + std::string(r.NameField()))
                << c.name;
        }
        EXPECT_EQ(records.size(), c.records.size()) << c.name;
        EXPECT_TRUE(seen == c.records) << c.name;
    }
}

}  // namespace
}  // namespace marfin::tally
