// Tallying detail lines into the network tally files, and removing the previous run's.
#include "tally/tally_update.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "tally/tally_names.h"

namespace marfin::tally {
namespace {

using test::Conference;
using test::ReadBytes;
using test::ScratchDirectory;
using test::TallyRecordBytes;
using test::WriteBytes;

// A configuration and the import tally over it, in a scratch directory.
class Tallying {
public:
    explicit Tallying(const std::vector<Conference>& conferences)
        : Tallying(test::ConferenceFile(conferences)) {}
    // Takes the bytes of a configuration file as they are, which lets a test pass damaged or empty
    // images. The names are worked out from the configuration, and the tally is then built over
    // both.
    explicit Tallying(const std::string& image)
        : config_(test::Configuration(image)), names_(config_), tally_(config_, names_) {}

    // Tallies one line; returns the section left in force (or the failing section).
    int Line(std::string_view name, std::int64_t count) { return Lines({{name, count}}); }
    // Tallies the lines in one call; returns the section left in force (or the failing
    // section).
    int Lines(const std::vector<DetailLine>& lines) {
        // Resets the section before the call, so a result cannot be left over from an earlier
        // line. With an empty configuration Line() still gives 9, which shows that Add() entered
        // it.
        EnterSection(Section::LogHeaderEnd);  // the tally enters 9 itself
        try {
            tally_.Add(lines);
        } catch (const Error& e) {
            // Keeps the message for Failure(). A later call that succeeds does not clear it, so it
            // is the text of the latest failure.
            failure_ = e.what();
            // On failure the section comes from the error itself, not from the current section, so
            // it names the place where the tally stopped.
            return Number(e.InSection());
        }
        return Number(CurrentSection());
    }
    void Write() { tally_.WriteTallyFiles(); }
    const std::string& Failure() const { return failure_; }
    const TallyNames& Names() const { return names_; }

private:
    // The order of these members matters: they are initialised as declared, and names_ needs
    // config_ while tally_ needs both. Moving tally_ up would hand it objects not yet constructed.
    bbs::ConferenceConfiguration config_;
    TallyNames names_;
    ImportTally tally_;
    std::string failure_;
};

// The first line adds the record and the other two update it: 5 + 7 + 1 = 13. Its number is 2
// because Astronomy is the second configuration record.
TEST(TallyUpdate, AddsUpAConferenceMetAgain) {
    ScratchDirectory dir;
    Tallying t({{"Other", "Net"}, {"Astronomy", "Net"}});
    t.Line("Astronomy", 5);
    t.Line("Astronomy", 7);
    t.Line("Astronomy", 1);
    t.Write();
    EXPECT_EQ(ReadBytes("Net.DAT"), TallyRecordBytes(2, "Astronomy", 13));
}

// One line is tallied once for each configuration record with its name. With two Chat records in
// network A, 4 messages are added twice, giving 8 in a single record that keeps the number of the
// first match, 1.
TEST(TallyUpdate, FollowsEveryMatchingConfigurationRecord) {
    struct Case {
        const char* name;
        std::vector<Conference> conferences;
        std::vector<std::pair<const char*, std::string>> files;
        int lines = 1;  // of the first conference's name, 4 messages each
    } cases[] = {
        {"same name, two networks",
         {{"Chat", "A"}, {"Chat", "B"}},
         {{"A.DAT", TallyRecordBytes(1, "Chat", 4)}, {"B.DAT", TallyRecordBytes(2, "Chat", 4)}}},
        {"same name, same network counts twice",
         {{"Chat", "A"}, {"Chat", "A"}},
         {{"A.DAT", TallyRecordBytes(1, "Chat", 8)}}},
        {"a local conference is tallied under its NetworkName field",
         {{"Chat", "X", false}},
         {{"X.DAT", TallyRecordBytes(1, "Chat", 4)}}},
        {"an empty NetworkName field gives .DAT",
         {{"Chat", "", false}},
         {{".DAT", TallyRecordBytes(1, "Chat", 4)}}},
        {"a long network name is cut to 8 characters",
         {{"Chat", "HarborLinkNet"}},
         {{"HarborLi.DAT", TallyRecordBytes(1, "Chat", 4)}}},
        {"names over 25 characters keep one record",
         {{"A Conference Name Of Thirty Chars", "N"}},
         {{"N.DAT", TallyRecordBytes(1, "A Conference Name Of Thir", 8)}},
         2},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Tallying t(c.conferences);
        // Just the first conference's name is tallied; the 30-character case sends it twice, so
        // its one record holds 4 + 4 = 8.
        for (int line = 0; line < c.lines; ++line) t.Line(c.conferences[0].name, 4);
        t.Write();
        for (const auto& [file, bytes] : c.files) EXPECT_EQ(ReadBytes(file), bytes) << c.name;
    }
}

// A record stores 25 characters of a name, so two longer names can look the same in the file. For
// those the conference number must match too; a name that fits is found by its text alone,
// whatever number the record has.
TEST(TallyUpdate, NamesOver25CharactersMatchOnlyTheRecordWithTheirOwnNumber) {
    struct Case {
        const char* name;
        std::vector<Conference> conferences;
        // In the first case the VHF name comes twice, so record 2 holds 8 while record 1 stays at
        // 4. In the last case two Chat lines each meet two configuration records, and 2 x 2 x 4 =
        // 16 gathers in record 1.
        std::vector<const char*> lines;  // 4 messages each
        std::string file;                // N.DAT afterwards
    } cases[] = {
        {"two names agreeing in their first 25 characters",
         {{"Amateur Radio Discussion - HF", "N"}, {"Amateur Radio Discussion - VHF", "N"}},
         {"Amateur Radio Discussion - HF", "Amateur Radio Discussion - VHF",
          "Amateur Radio Discussion - VHF"},
         TallyRecordBytes(1, "Amateur Radio Discussion ", 4) +
             TallyRecordBytes(2, "Amateur Radio Discussion ", 8)},
        {"one long name in two records keeps a record each",
         {{"A Conference Name Of Thirty Chars", "N"}, {"A Conference Name Of Thirty Chars", "N"}},
         {"A Conference Name Of Thirty Chars"},
         TallyRecordBytes(1, "A Conference Name Of Thir", 4) +
             TallyRecordBytes(2, "A Conference Name Of Thir", 4)},
        {"a name of exactly 25 characters matches by name alone",
         {{"Twenty Five Characters Ok", "N"}, {"Twenty Five Characters Ok", "N"}},
         {"Twenty Five Characters Ok"},
         TallyRecordBytes(1, "Twenty Five Characters Ok", 8)},
        {"a short name takes the first record of its name",
         {{"Chat", "N"}, {"Chat", "N"}},
         {"Chat", "Chat"},
         TallyRecordBytes(1, "Chat", 16)},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Tallying t(c.conferences);
        for (const char* line : c.lines) t.Line(line, 4);
        t.Write();
        EXPECT_EQ(ReadBytes("N.DAT"), c.file) << c.name;
    }
}

TEST(TallyUpdate, BlankLineMatchesConferencesWithAnEmptyName) {
    ScratchDirectory dir;
    // 256 NUL bytes are one whole configuration record with empty name fields. The blank line
    // therefore matches it, and the empty network name leads to .DAT. A count of 0 still adds a
    // record.
    Tallying t(std::string(256, '\0'));
    t.Line("", 0);
    t.Write();
    EXPECT_EQ(ReadBytes(".DAT"), TallyRecordBytes(1, "", 0));
}

TEST(TallyUpdate, WritesOverAnIncompleteLastRecord) {
    ScratchDirectory dir;
    // The 7 bytes after the whole record are too few for another one. The new record starts where
    // they start, so that the file stays a row of 33-byte records.
    WriteBytes("N.DAT", TallyRecordBytes(7, "Old", 3) + "garbage");
    Tallying t({{"New", "N"}, {"Old", "N"}});
    t.Line("New", 2);
    t.Line("Old", 1);
    t.Write();
    // Old is the second conference here, yet its record keeps the stored number 7, since a short
    // name is matched without its number. The count goes on from the file: 3 + 1 = 4.
    EXPECT_EQ(ReadBytes("N.DAT"), TallyRecordBytes(7, "Old", 4) + TallyRecordBytes(1, "New", 2));
}

// The section depends on what happened at the last configuration record, not on whether the line
// was tallied: 10 when that record did not match, 17 when a record was added for it, 14 when one
// was updated.
TEST(TallyUpdate, LeavesTheSectionOfTheLastRecordInForce) {
    ScratchDirectory dir;
    Tallying t({{"First", "N"}, {"Last", "N"}});
    // First does get its record here, but the scan goes on to Last, which enters 10 again.
    EXPECT_EQ(t.Line("First", 1), 10);  // the last record did not match
    EXPECT_EQ(t.Line("Last", 1), 17);   // it added a record
    EXPECT_EQ(t.Line("Last", 1), 14);   // it updated one
    EXPECT_EQ(t.Line("Nowhere", 1), 10);
    ScratchDirectory empty;
    // An empty image, not an empty list of conferences: there is nothing to scan, so the section
    // stays at 9.
    Tallying none(std::string{});
    EXPECT_EQ(none.Line("Any", 1), 9);  // no record at all
}

// A count has four characters, so it can run from -999 to 9999. Leaving that range fails in 13
// when an existing record is updated and in 16 when a new one would be added.
TEST(TallyUpdate, FailuresStopInTheirSectionsAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int64_t>> lines;
        int section;
        std::string file;  // N.DAT afterwards
    } cases[] = {
        {"count reaches 10000",
         {{"A", 9000}, {"A", 999}, {"A", 1}},
         13,
         TallyRecordBytes(1, "A", 9999)},
        {"count falls to -1000", {{"A", -999}, {"A", -1}}, 13, TallyRecordBytes(1, "A", -999)},
        {"detail count too wide for a new record", {{"A", 10000}}, 16, ""},
        {"negative count too wide", {{"A", 5}, {"B", -1000}}, 16, TallyRecordBytes(1, "A", 5)},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Tallying t({{"A", "N"}, {"B", "N"}});
        int section = 0;
        // Each line overwrites the result of the one before, so the section checked is that of the
        // last line, the failing one.
        for (auto [name, count] : c.lines) section = t.Line(name, count);
        // Writing after the failure shows that the earlier lines survive it: 9000 + 999 = 9999
        // stays, and the refused 1 leaves no trace.
        t.Write();
        EXPECT_EQ(section, c.section) << c.name << ": " << t.Failure();
        EXPECT_EQ(ReadBytes("N.DAT"), c.file) << c.name;
    }
}

TEST(TallyUpdate, ManyLinesAtOnceAreTalliedInOrderUpToTheFirstFailure) {
    struct Case {
        const char* name;
        std::size_t lines;        // lines of A with 1 message each, handed over together
        // Lines are numbered from 1, so 0 matches no line and the case runs without a failure.
        std::size_t failing = 0;  // this line (from 1) gives 9999 instead, or none
        int section;
        std::string file;  // N.DAT afterwards
    } cases[] = {
        {"two lines", 2, 0, 17, TallyRecordBytes(1, "A", 1) + TallyRecordBytes(2, "B", 1)},
        {"across several batches", 40, 0, 14,
         TallyRecordBytes(1, "A", 20) + TallyRecordBytes(2, "B", 20)},
        {"a failure inside a later batch", 40, 23, 13,
         TallyRecordBytes(1, "A", 11) + TallyRecordBytes(2, "B", 11)},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Tallying t({{"A", "N"}, {"B", "N"}});
        std::vector<DetailLine> lines;
        for (std::size_t i = 1; i <= c.lines; ++i)
            lines.push_back({i % 2 ? "A" : "B", i == c.failing ? 9999 : 1});
        EXPECT_EQ(t.Lines(lines), c.section) << c.name << ": " << t.Failure();
        t.Write();
        EXPECT_EQ(ReadBytes("N.DAT"), c.file) << c.name;
    }
}

TEST(TallyUpdate, RecordTenThousandCannotBeNumbered) {
    ScratchDirectory dir;
    // The filler conferences match no line; they are there to push the last two to the numbers
    // 9999 and 10000. The first still fits the four characters of the number field, the second
    // does not.
    std::vector<Conference> conferences(10000, {"filler", "F"});
    conferences[9998] = {"Fits", "N"};
    conferences[9999] = {"Late", "N"};
    Tallying t(conferences);
    // Fits is added as record 9999, but the scan then passes record 10000 without a match, so 10
    // is left in force.
    EXPECT_EQ(t.Line("Fits", 1), 10);
    EXPECT_EQ(t.Line("Late", 1), 15);
    t.Write();
    EXPECT_EQ(ReadBytes("N.DAT"), TallyRecordBytes(9999, "Fits", 1));
}

TEST(TallyUpdate, NulLessNameFieldFailsInSectionTenAfterEarlierMatches) {
    ScratchDirectory dir;
    std::string image = test::ConferenceFile({{"A", "N"}, {"B", "N"}, {"A", "M"}});
    // Configuration records are 256 bytes long, so this is the second one, where the name starts
    // at offset 20. Filling its 41 bytes leaves no NUL to end the text.
    image.replace(256 + 20, 41, std::string(41, 'b'));  // record 2's ConferenceName
    Tallying t(image);
    // The name to look for is A, and still the scan fails at record 2: it has to read that
    // record's name before it can compare it.
    EXPECT_EQ(t.Line("A", 3), 10);
    EXPECT_EQ(t.Failure(),
              "conference record 2 of MCONF.DAT: its ConferenceName or NetworkName field holds no "
              "NUL byte");
    t.Write();
    EXPECT_EQ(ReadBytes("N.DAT"), TallyRecordBytes(1, "A", 3)) << "record 1 was tallied first";
    EXPECT_FALSE(test::Exists("M.DAT")) << "record 3 comes after the broken one";
}

TEST(TallyUpdate, TallyFileThatCannotBeCreatedFailsInSectionEleven) {
    ScratchDirectory dir;
    // A directory that already has the tally file's name keeps the file from being created.
    std::filesystem::create_directory("N.DAT");
    // Naming the vector type selects the constructor for conferences rather than the one for an
    // image.
    Tallying t(std::vector<Conference>{{"A", "N"}});
    EXPECT_EQ(t.Line("A", 1), 11);
}

TEST(TallyNames, KeepsDistinctNamesInDistinctFiles) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> bases;
    } cases[] = {
        {{"Local", "ByteNet"}, {"Local", "ByteNet"}},
        {{"HarborLink", "HarborLinkEU"}, {"HarborLi", "Harbor~1"}},
        {{"Net", "NET", "net"}, {"Net", "NET~1", "net~2"}},
        {{"a/b", "a\\b", "C:x", "a_b"}, {"a_b", "a_b~1", "C_x", "a_b~2"}},
        {{"Harbor~1", "HarborLink", "HarborLinkEU"}, {"Harbor~1", "HarborLi", "Harbor~2"}},
        {{"", "..", "a;rm -rf x"}, {"", "..", "a;rm -rf"}},
    };
    for (const Case& c : cases) {
        TallyNames names(c.names);
        std::vector<std::string> bases;
        for (const std::string& n : c.names) bases.push_back(names.BaseName(n));
        EXPECT_EQ(bases, c.bases) << c.names[0];
    }
    std::vector<std::string> many;
    // The number takes its room from the name, so the result stays at 8 characters: SameStart9
    // keeps six letters before ~9, SameStart10 five before ~10.
    for (int i = 0; i < 12; ++i) many.push_back("SameStart" + std::to_string(i));
    TallyNames names(many);
    EXPECT_EQ(names.BaseName("SameStart0"), "SameStar");
    EXPECT_EQ(names.BaseName("SameStart9"), "SameSt~9");
    EXPECT_EQ(names.BaseName("SameStart10"), "SameS~10");
}

TEST(TallyNames, OrderFollowsTheConfiguration) {
    auto config = test::Configuration(test::ConferenceFile(
        {{"a", "NetworkBee"}, {"b", "", false}, {"c", "NetworkBoo"}, {"d", "X", false}}));
    TallyNames names(config);
    // The first local conference, b, brings in two files at its place: Local.DAT and the one named
    // after its own empty field. NetworkBoo shares its first 8 characters with NetworkBee and
    // comes later, so it is the one to be numbered.
    EXPECT_EQ(
        names.AllTallyFileNames(),
        (std::vector<std::string>{"NetworkB.DAT", "Local.DAT", ".DAT", "Networ~1.DAT", "X.DAT"}));
}

TEST(DeleteStaleTallyFiles, RemovesEveryFileTheTallyCanWrite) {
    ScratchDirectory dir;
    for (const char* f : {"Local.DAT", ".DAT", "X.DAT", "Gone.DAT", "NetworkB.DAT"})
        WriteBytes(f, "old");
    std::filesystem::create_directory("Networ~1.DAT");
    auto config = test::Configuration(test::ConferenceFile(
        {{"a", "NetworkBee"}, {"b", "", false}, {"c", "NetworkBoo"}, {"d", "X", false}}));
    DeleteStaleTallyFiles(TallyNames(config));
    // Gone.DAT stays because no name of this configuration leads to it. The directory stays
    // although its name does, and it does not keep the other files from being removed.
    EXPECT_EQ(test::Listing("."), "Gone.DAT Networ~1.DAT/");
}

}  // namespace
}  // namespace marfin::tally
