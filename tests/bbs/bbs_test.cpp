// The BBS's own files: the system name from SYSDAT1.DAT, and MCONF.DAT with the
// NetworkTable built from it. Both are only ever read.
#include <gtest/gtest.h>

#include "bbs/conference_config.h"
#include "bbs/system_record.h"
#include "common/error.h"
#include "support/bbs_fixture.h"
#include "support/files.h"

namespace marfin::bbs {
namespace {

using test::Conference;
using test::ConferenceFile;
using test::ScratchDirectory;
using test::WriteBytes;

TEST(SystemRecord, TakesTheNameBeforeTheFirstNul) {
    using namespace std::string_literals;
    // Forty characters are the longest name that fits, as the field is bytes 0 to 40 and must hold
    // a NUL. The 10-byte file ends before the field does, so its whole content is the name even
    // without one. The s suffix on the last image keeps its NUL, which a conversion from a plain C
    // string would drop.
    struct Case {
        const char* name;
        std::string bytes;
        std::string system_name;
    } cases[] = {
        {"empty name", test::SystemFile(""), ""},
        {"trailing blanks stay", test::SystemFile("Cedar Hollow  "), "Cedar Hollow  "},
        {"40 characters and NUL in byte 40", test::SystemFile(std::string(40, 'N')),
         std::string(40, 'N')},
        {"10-byte file without NUL", "Ten Bytes!", "Ten Bytes!"},
        {"empty file", "", ""},
        {"bytes above 127", "Caf\x82\0"s, "Caf\x82"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        WriteBytes("bbs/SYSDAT1.DAT", c.bytes);
        EXPECT_EQ(ReadSystemRecord("bbs/"), c.system_name) << c.name;
        EXPECT_EQ(test::ReadBytes("bbs/SYSDAT1.DAT"), c.bytes) << "the file is never written";
    }
}

TEST(SystemRecord, FailsInSectionThree) {
    ScratchDirectory dir;
    // The file has 256 bytes and its first NUL is byte 41, one past the field, so a search that
    // ran beyond byte 40 would wrongly accept a 41-character name.
    WriteBytes("bbs/SYSDAT1.DAT", std::string(41, 'N') + std::string(215, '\0'));
    WriteBytes("ok/sysdat1.dat", test::SystemFile("Lower Case Name"));
    // Errors carry the section entered last, so it is set before the reads whose InSection() is
    // checked below.
    EnterSection(Section::SystemRecord);
    // The directory is given in upper case with a backslash, while the file on disk is
    // ok/sysdat1.dat: the lookup has to bridge both differences.
    EXPECT_EQ(ReadSystemRecord("OK\\"), "Lower Case Name");
    // The last case names a directory that exists, but directory and file name are joined as they
    // stand, so "bbs" leads to bbsSYSDAT1.DAT and the cause has to explain that.
    struct Case {
        const char* directory;
        const char* cause;
    } cases[] = {
        {"bbs/",
         "system record file 'bbs/SYSDAT1.DAT': the system name field (bytes 0 to 40) holds no "
         "NUL byte"},
        {"nowhere/",
         "cannot open system record file 'nowhere/SYSDAT1.DAT': No such file or directory{here} "
         "(line 2 "
         "of the run parameters names the system data directory 'nowhere/')"},
        {"bbs",
         "cannot open system record file 'bbsSYSDAT1.DAT': No such file or directory{here} (line 2 "
         "of "
         "the run parameters, 'bbs', does not end in a separator, so it became part of the "
         "file name)"},
    };
    for (const Case& c : cases) {
        try {
            ReadSystemRecord(c.directory);
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at once.
            ADD_FAILURE() << c.directory;
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::SystemRecord);
            EXPECT_EQ(e.what(), test::WithHere(c.cause));
        }
    }
    EXPECT_FALSE(test::Exists("bbsSYSDAT1.DAT")) << "nothing is created beside the BBS";
}

// Reduces the table to name and count pairs in table order, so that one comparison checks names,
// counts and order together.
std::vector<std::pair<std::string, std::int64_t>> Networks(const ConferenceConfiguration& config) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const NetworkEntry& e : config.networks) out.push_back({e.Name, e.ConferenceCount});
    return out;
}

TEST(ConferenceConfiguration, BuildsTheNetworkTableInOrderOfFirstOccurrence) {
    using Table = std::vector<std::pair<std::string, std::int64_t>>;
    // Conference "c" names network X but is not networked, so it counts under Local and X gets no
    // entry: a and c make Local 2, b and e make A 2, and d makes B 1.
    std::string five =
        ConferenceFile({{"a", "", false}, {"b", "A"}, {"c", "X", false}, {"d", "B"}, {"e", "A"}});
    // The short image is 4 + 57 + 3 = 64 bytes: byte 2 marks it as networked and "Net" starts at
    // byte 61, where the network name lies. It holds no complete record, so the record count is 0,
    // yet the table still has one entry, as it has for an empty file.
    struct Case {
        const char* name;
        std::string image;
        std::size_t records;
        Table networks;
    } cases[] = {
        {"empty file", "", 0, {{"Local", 1}}},
        {"short file", std::string("\0\0\1\0", 4) + std::string(57, '\0') + "Net", 0, {{"Net", 1}}},
        {"300 bytes", ConferenceFile({{"a", "N"}}) + std::string(44, '\xff'), 1, {{"N", 1}}},
        {"Local, A, Local, B, A", five, 5, {{"Local", 2}, {"A", 2}, {"B", 1}}},
        {"letter case and blanks count",
         ConferenceFile({{"a", "Net"}, {"b", "NET"}, {"c", "Net "}}),
         3,
         {{"Net", 1}, {"NET", 1}, {"Net ", 1}}},
        {"empty network name is not Local",
         ConferenceFile({{"a", ""}, {"b", "", false}}),
         2,
         {{"", 1}, {"Local", 1}}},
    };
    for (const Case& c : cases) {
        // Whole, and in the pieces of a read that splits records anywhere.
        for (std::size_t piece : {0u, 1u, 100u, 255u, 256u, 257u, 700u}) {
            // Records are 256 bytes long, so pieces of 255, 256 and 257 break just before, at and
            // just after the first record's end, and one of 700 holds more than two records.
            ConferenceConfiguration config = test::Configuration(c.image, piece);
            EXPECT_EQ(config.record_count, c.records) << c.name << ", pieces of " << piece;
            EXPECT_EQ(Networks(config), c.networks) << c.name << ", pieces of " << piece;
            // The remainder is what follows the last whole record: 44 for the 300-byte image, 64
            // for the short one.
            EXPECT_EQ(config.incomplete_record_bytes, c.image.size() % 256) << c.name;
        }
    }
}

TEST(ConferenceConfiguration, DecodesEveryRecordWhereverTheBlocksSplitIt) {
    std::string image = ConferenceFile({{"Main", "", false}, {"Chat", "Net"}, {"Odd \xe9", "X"}});
    // Byte 100 of the second record lies in its network name field (bytes 61 to 101) but after the
    // NUL that ends "Net", so the name must still come out as "Net".
    image[256 + 100] = 'z';  // bytes that are not read stay unread
    image += "tail";
    for (std::size_t piece : {1u, 3u, 256u, 511u}) {
        ConferenceConfiguration config = test::Configuration(image, piece);
        // ASSERT stops the test here, as the indexing below needs three records.
        ASSERT_EQ(config.records.size(), 3u) << piece;
        EXPECT_EQ(config.records[0].NetworkedFlag, 0) << piece;
        EXPECT_EQ(config.records[1].ConferenceName, "Chat") << piece;
        EXPECT_EQ(config.records[1].NetworkName, "Net") << piece;
        EXPECT_EQ(config.records[2].ConferenceName, "Odd \xe9") << piece;
        EXPECT_EQ(config.incomplete_record_bytes, 4u) << piece;
    }
}

TEST(ConferenceConfiguration, NulLessNetworkNameFailsOnlyWhenNetworked) {
    std::string local = test::ConferenceRecordBytes(0, "a", "");
    // Fills all 41 bytes of the network name field, leaving no NUL in it. With the networked flag
    // at 0 the field does not matter and the conference counts as Local.
    local.replace(61, 41, std::string(41, 'x'));
    EXPECT_EQ(Networks(test::Configuration(local)).front().first, "Local");
    std::string networked = local;
    networked[2] = 1;
    EnterSection(Section::ConferenceConfiguration);
    try {
        // The good record comes first, so the fault is in the second, and the message counts
        // records from 1.
        test::Configuration(local + networked);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::ConferenceConfiguration);
        EXPECT_STREQ(e.what(),
                     "conference record 2 of MCONF.DAT: its NetworkName field holds no NUL byte");
    }
}

TEST(ConferenceConfiguration, MissingFileIsAnErrorNotAFileToCreate) {
    ScratchDirectory dir;
    // The directory exists, so the failure comes from the missing separator alone, which makes the
    // path bbsMCONF.DAT.
    std::filesystem::create_directory("bbs");
    EnterSection(Section::ConferenceConfiguration);
    try {
        LoadConferenceConfiguration("bbs");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::ConferenceConfiguration);
        EXPECT_NE(std::string(e.what()).find(
                      test::WithHere("'bbsMCONF.DAT': No such file or directory{here} (line 1 of "
                                     "the run parameters, 'bbs', does not end in a separator")),
                  std::string::npos)
            << e.what();
    }
    // Neither the joined name beside the directory nor a file inside it may have been created by
    // the failed open.
    EXPECT_EQ(test::Listing("."), "bbs/");
    EXPECT_EQ(test::Listing("bbs"), "");
}

TEST(ConferenceConfiguration, LoadsAFileOfManyBlocksReadOnly) {
    ScratchDirectory dir;
    std::vector<Conference> conferences;
    // Of the indexes 0 to 1099, 367 are multiples of 3 and not networked, 367 leave 1 and 366
    // leave 2, which gives the counts expected below. Their first occurrences, 0, 1 and 2, give
    // the table's order.
    for (int i = 0; i < 1100; ++i)
        conferences.push_back({"Conf " + std::to_string(i),
                               i % 3 == 0 ? "" : "Net" + std::to_string(i % 3), i % 3 != 0});
    // The 100 bytes after the last whole record hold no NUL; they must be counted as incomplete
    // and not add a conference or fail the load.
    const std::string image = ConferenceFile(conferences) + std::string(100, '\x7f');
    WriteBytes("bbs/MCONF.DAT", image);
    EnterSection(Section::ConferenceConfiguration);
    ConferenceConfiguration config = LoadConferenceConfiguration("bbs/");
    EXPECT_EQ(config.path, "bbs/MCONF.DAT");
    EXPECT_EQ(config.record_count, 1100u);
    EXPECT_EQ(Networks(config), (std::vector<std::pair<std::string, std::int64_t>>{
                                    {"Local", 367}, {"Net1", 367}, {"Net2", 366}}));
    EXPECT_EQ(config.records[1099].ConferenceName, "Conf 1099");
    EXPECT_EQ(config.incomplete_record_bytes, 100u);
    EXPECT_EQ(test::ReadBytes("bbs/MCONF.DAT"), image) << "the file is never written";
}

TEST(ConferenceConfiguration, GrowsPastFiftyNetworks) {
    std::vector<Conference> conferences;
    // Every name is different and networked by default, so each conference needs an entry of its
    // own.
    for (int i = 0; i < 120; ++i) conferences.push_back({"c", "Net" + std::to_string(i)});
    EXPECT_EQ(test::Configuration(ConferenceFile(conferences)).networks.size(), 120u);
}

}  // namespace
}  // namespace marfin::bbs
