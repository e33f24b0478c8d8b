// What the import sees that no box of the reports shows: names that are no conference's,
// tally files named after no network of the table, and names whose conferences in
// several networks with a box count each line in all of them.
#include "tally/unlisted_mail.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "tally/import_log.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

namespace marfin::tally {

// These operators stand outside the unnamed namespace, next to the types they serve, so that
// argument-dependent lookup finds them from inside std::vector and GoogleTest.
bool operator==(const UnknownName& a, const UnknownName& b) {
    return a.name == b.name && a.messages == b.messages;
}
bool operator==(const UnshownTallyFile& a, const UnshownTallyFile& b) {
    return a.file == b.file && a.network_names == b.network_names && a.messages == b.messages;
}
bool operator==(const SharedName& a, const SharedName& b) {
    return a.name == b.name && a.networks == b.networks && a.messages == b.messages;
}
// GoogleTest prints values with this operator when a check fails. The quotes keep an empty name
// visible in that output.
std::ostream& operator<<(std::ostream& out, const UnknownName& u) {
    return out << "{'" << u.name << "', " << u.messages << "}";
}
std::ostream& operator<<(std::ostream& out, const UnshownTallyFile& u) {
    out << "{'" << u.file << "', {";
    for (const std::string& n : u.network_names) out << "'" << n << "' ";
    return out << "}, " << u.messages << "}";
}
std::ostream& operator<<(std::ostream& out, const SharedName& s) {
    out << "{'" << s.name << "', {";
    for (const std::string& n : s.networks) out << "'" << n << "' ";
    return out << "}, " << s.messages << "}";
}

namespace {

using test::Conference;

// The mail of detail lines tallied over a configuration.
UnlistedMail Tallied(const std::string& image, const std::vector<DetailLine>& lines) {
    // Declared first and so destroyed last, after the tally that works in it.
    test::ScratchDirectory dir;
    bbs::ConferenceConfiguration config = test::Configuration(image);
    TallyNames names(config);
    ImportTally tally(config, names);
    tally.Add(lines);
    return tally.Unlisted();
}

TEST(UnlistedMail, NamesNoConferenceHasInOrderOfFirstOccurrence) {
    // Lost and lost are listed apart, because names are compared with their case. The two Lost
    // lines add up to 3 + 4 = 7 at the place of the first, and the blank name is listed even with
    // 0 messages.
    UnlistedMail mail = Tallied(test::ConferenceFile({{"Chat", "Net"}}),
                                {{"Lost", 3}, {"Chat", 5}, {"", 0}, {"lost", 1}, {"Lost", 4}});
    EXPECT_EQ(mail.unknown_names, (std::vector<UnknownName>{{"Lost", 7}, {"", 0}, {"lost", 1}}));
    EXPECT_EQ(mail.further_unknown_messages, 0);
    // The totals cover known and unknown names alike: 5 lines with 3 + 5 + 0 + 1 + 4 = 13
    // messages.
    EXPECT_EQ(mail.detail_lines, 5);
    EXPECT_EQ(mail.messages, 13);
    EXPECT_TRUE(mail.unshown_files.empty());
    EXPECT_TRUE(mail.shared_names.empty());
    UnlistedMail none = Tallied("", {{"Chat", 2}, {"Chat", 1}});
    EXPECT_EQ(none.unknown_names, (std::vector<UnknownName>{{"Chat", 3}}))
        << "without a record every name is unknown";
}

TEST(UnlistedMail, ListsOnlySoManyUnknownNamesAndAddsUpTheRest) {
    std::vector<std::string> texts;
    // Ten names more than the list can hold, with the limit taken from the type so that the test
    // follows a change of it.
    for (std::size_t i = 0; i < UnlistedMail::kListedNames + 10; ++i)
        texts.push_back("Echo " + std::to_string(i));
    std::vector<DetailLine> lines;
    for (const std::string& t : texts) lines.push_back({t, 2});
    lines.push_back({texts[0], 5});      // a listed name goes on counting
    lines.push_back({texts.back(), 1});  // one past the list is only added up
    UnlistedMail mail = Tallied(test::ConferenceFile({{"Chat", "Net"}}), lines);
    ASSERT_EQ(mail.unknown_names.size(), UnlistedMail::kListedNames);
    // Echo 0 is in the list already, so its late line is added to its entry: 2 + 5 = 7.
    EXPECT_EQ(mail.unknown_names.front(), (UnknownName{"Echo 0", 7}));
    EXPECT_EQ(mail.unknown_names.back().name, texts[UnlistedMail::kListedNames - 1]);
    // The ten names past the list have 2 messages each, and the extra line for the last of them
    // adds 1, which makes 21.
    EXPECT_EQ(mail.further_unknown_messages, 10 * 2 + 1);
}

// A file is listed when it received mail and the network name behind it is none of the table's.
// Local counts as a network of the table, so Main's mail in Local.DAT is not reported.
TEST(UnlistedMail, TallyFilesNamedAfterNoNetworkOfTheTable) {
    struct Case {
        const char* name;
        std::vector<Conference> conferences;
        std::vector<DetailLine> lines;
        // The first case adds up three lines of two conferences, 3 + 4 + 1 = 8, under the one
        // empty network name they share. LOCAL differs from Local only in case, so it gets a
        // numbered file of its own and is listed by that file name.
        std::vector<UnshownTallyFile> unshown;
    } cases[] = {
        {"a local conference with an empty network field",
         {{"Main", "Local", false}, {"New Users", "", false}, {"Trivia", "", false}},
         {{"Main", 2}, {"New Users", 3}, {"Trivia", 4}, {"New Users", 1}},
         {{".DAT",
           {""},
           8,
           test::TallyRecordBytes(2, "New Users", 4) + test::TallyRecordBytes(3, "Trivia", 4)}}},
        {"LOCAL beside Local",
         {{"Main", "Local", false}, {"Shout", "LOCAL", false}},
         {{"Shout", 6}, {"Main", 1}},
         {{"LOCAL~1.DAT", {"LOCAL"}, 6, test::TallyRecordBytes(2, "Shout", 6)}}},
        {"a networked conference's field naming a network of its own shows",
         {{"Chat", "Net"}, {"Side", "Net", false}},
         {{"Side", 2}},
         {}},
        {"a file without mail is not listed",
         {{"Main", "Local", false}, {"Quiet", "", false}},
         {{"Main", 1}},
         {}},
        {"two records of one name in it count twice there",
         {{"Chat", "Net"}, {"Dup", "", false}, {"Dup", "", false}},
         {{"Dup", 3}},
         {{".DAT",
           {""},
           6,
           test::TallyRecordBytes(2, "Dup", 3) + test::TallyRecordBytes(3, "Dup", 3)}}},
    };
    for (const Case& c : cases) {
        UnlistedMail mail = Tallied(test::ConferenceFile(c.conferences), c.lines);
        EXPECT_EQ(mail.unshown_files, c.unshown) << c.name;
        // The lines use names that the configuration holds, so mail in an unshown file must not
        // turn up among the unknown names as well.
        EXPECT_TRUE(mail.unknown_names.empty()) << c.name;
    }
}

// A name is shared when its conferences lie in at least two different networks that have a box.
// The same network twice, or a second file without a box, leaves one box and no entry.
TEST(UnlistedMail, NamesSharedByTheBoxesOfSeveralNetworks) {
    struct Case {
        const char* name;
        std::vector<Conference> conferences;
        std::vector<DetailLine> lines;
        // Messages are counted once for each line, not once for each network: Chat has 4 + 1 = 5
        // although two boxes show it. PineNet precedes ByteNet because the configuration names it
        // first, in the record of Other, while the entries themselves follow the log, so B comes
        // before A.
        std::vector<SharedName> shared;
    } cases[] = {
        {"in two networks, table order, each line once",
         {{"Other", "PineNet"}, {"Chat", "ByteNet"}, {"Chat", "PineNet"}},
         {{"Chat", 4}, {"Other", 1}, {"Chat", 1}},
         {{"Chat", {"PineNet", "ByteNet"}, 5}}},
        {"in order of first occurrence in the log",
         {{"A", "X"}, {"A", "Y"}, {"B", "X"}, {"B", "Y"}},
         {{"B", 1}, {"A", 2}, {"B", 3}},
         {{"B", {"X", "Y"}, 4}, {"A", {"X", "Y"}, 2}}},
        {"a local conference shown in a network's box",
         {{"Chat", "ByteNet"}, {"Chat", "Local", false}},
         {{"Chat", 2}},
         {{"Chat", {"ByteNet", "Local"}, 2}}},
        {"one network twice is no sharing", {{"Chat", "Net"}, {"Chat", "Net"}}, {{"Chat", 2}}, {}},
        {"a second file no box shows is no sharing",
         {{"Chat", "Net"}, {"Chat", "", false}},
         {{"Chat", 2}},
         {}},
        {"a shared name without mail is not listed",
         {{"Chat", "X"}, {"Chat", "Y"}, {"Solo", "X"}},
         {{"Solo", 1}},
         {}},
    };
    for (const Case& c : cases) {
        UnlistedMail mail = Tallied(test::ConferenceFile(c.conferences), c.lines);
        EXPECT_EQ(mail.shared_names, c.shared) << c.name;
    }
}

TEST(UnlistedMail, TheIncompleteLastRecordOfTheConfiguration) {
    // The configuration tells of it (--check warns), and the import leaves its bytes unread.
    const std::string image = test::ConferenceFile({{"Chat", "Net"}});
    // Five bytes are far from a whole 256-byte record, so they are reported as a remainder and not
    // taken for a conference.
    EXPECT_EQ(test::Configuration(image + "12345").incomplete_record_bytes, 5u);
    EXPECT_EQ(test::Configuration(image).incomplete_record_bytes, 0u);
    // Chat is still found, so the remainder does not disturb the whole record before it.
    EXPECT_TRUE(Tallied(image + "12345", {{"Chat", 2}}).unknown_names.empty());
}

// The example BBS: of its 1,326 messages, 221 go to local conferences with an empty
// network field (tallied in .DAT) and 56 to a name that MCONF.DAT does not hold.
TEST(UnlistedMail, OfTheExampleBbs) {
    test::ScratchDirectory dir;
    // Built from the source directory, so the example is found wherever the scratch directory
    // lies.
    const std::string bbs = std::string(MARFIN_SOURCE_DIR) + "/example/bbs/";
    bbs::ConferenceConfiguration config = bbs::LoadConferenceConfiguration(bbs);
    TallyNames names(config);
    ImportTally tally(config, names);
    // Reading the log feeds its detail lines to the tally and returns the mail directly, so
    // Unlisted() is not called here.
    UnlistedMail mail = ReadImportLog(bbs + "QWKIMP.LOG", tally, config);
    EXPECT_EQ(mail.detail_lines, 64);
    EXPECT_EQ(mail.messages, 1326);
    // The blank name comes first because it occurs first in the log; it is listed although it
    // carries no messages.
    EXPECT_EQ(mail.unknown_names, (std::vector<UnknownName>{{"", 0}, {"Lost Conference", 56}}));
    // Stops the test here if the list has another size, since the checks below read its first
    // element.
    ASSERT_EQ(mail.unshown_files.size(), 1u);
    EXPECT_EQ(mail.unshown_files[0].file, ".DAT");
    EXPECT_EQ(mail.unshown_files[0].messages, 221);
    // The records are compared byte for byte with the expected tally file, so numbers, padding and
    // order count as well as the sum.
    EXPECT_EQ(mail.unshown_files[0].records,
              test::ReadBytes(std::string(MARFIN_SOURCE_DIR) + "/tests/data/example/tally/.DAT"))
        << "the records as the run leaves them in the tally file";
    EXPECT_TRUE(mail.shared_names.empty());
    EXPECT_EQ(config.incomplete_record_bytes, 0u);
}

}  // namespace
}  // namespace marfin::tally
