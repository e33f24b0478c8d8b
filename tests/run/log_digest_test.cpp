// The import log's digest as a run takes it from the blocks the import reads: the whole
// file's size and hash, and those of its detail lines alone, the bytes after the six header
// lines' last line end, wherever the blocks cut the file.
#include "run/log_digest.h"

#include <gtest/gtest.h>

#include <string>

// The reference: xxHash's portable code, whatever the processor and the program's build.
#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_SCALAR
#include <xxhash.h>

#include "support/bbs_fixture.h"
#include "support/chunked_log.h"
#include "support/files.h"
#include "tally/import_log.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

namespace marfin::run {
namespace {

struct Digested {
    std::uint64_t size, detail_size;
    history::LogHash hash, detail_hash;
};

Digested Digest(const std::string& log, std::size_t per_read) {
    test::ScratchDirectory dir;
    bbs::ConferenceConfiguration config =
        test::Configuration(test::ConferenceFile({{"Chat", "Net"}}));
    tally::TallyNames names(config);
    tally::ImportTally tally(config, names, RunMode::DryRun);
    test::ChunkedLog source(log, per_read);
    LogDigest digest;
    tally::ReadImportLog(
        source, "x", tally, config, [&](std::string_view block) { digest.See(block); },
        [&](std::uint64_t offset) { digest.HeaderEndsAt(offset); });
    return {digest.Size(), digest.DetailSize(), digest.Hash(), digest.DetailHash()};
}

TEST(LogDigest, TheDetailLinesAreTheBytesAfterTheHeaderWhereverTheBlocksCut) {
    const std::string details = test::DetailLine("Chat", 2) + "\r\n" + test::DetailLine("Chat", 3) +
                                "\r\n\x1a" + "after the end";
    const std::string log = test::ImportLog({}) + details;
    const std::size_t header = test::ImportLog({}).size();  // its last line end is CR LF
    const Digested whole = Digest(log, 1 << 16);
    EXPECT_EQ(whole.size, log.size());
    EXPECT_EQ(whole.detail_size, details.size()) << "the bytes past a Ctrl-Z are the file's";
    struct Case {
        const char* name;
        std::size_t per_read;
    } cases[] = {
        {"a block that ends at the header's last CR (its LF in the next)", header - 1},
        {"a block that ends at the header's last LF", header},
        {"a block that ends in the header", header - 10},
        {"blocks of one byte", 1},
        {"blocks of seven bytes", 7},
    };
    for (const Case& c : cases) {
        Digested cut = Digest(log, c.per_read);
        EXPECT_EQ(cut.size, whole.size) << c.name;
        EXPECT_EQ(cut.hash, whole.hash) << c.name;
        EXPECT_EQ(cut.detail_size, whole.detail_size) << c.name;
        EXPECT_EQ(cut.detail_hash, whole.detail_hash) << c.name;
    }
}

TEST(LogDigest, TheSameDetailLinesUnderAnotherHeaderHaveTheSameDetailHash) {
    const std::string details = test::DetailLine("Chat", 2) + "\r\n";
    std::string other_header = test::ImportLog({});
    other_header.replace(other_header.find("header 2"), 8, "12-24-2026 03:00");
    const Digested a = Digest(test::ImportLog({}) + details, 1 << 16);
    const Digested b = Digest(other_header + details, 1 << 16);
    const Digested c = Digest(test::ImportLog({}) + test::DetailLine("Chat", 3) + "\r\n", 1 << 16);
    EXPECT_NE(a.hash, b.hash);
    EXPECT_EQ(a.detail_hash, b.detail_hash);
    EXPECT_EQ(a.detail_size, b.detail_size);
    EXPECT_NE(a.detail_hash, c.detail_hash) << "another count, other detail lines";
    const Digested none = Digest(test::ImportLog({}), 1 << 16);
    EXPECT_EQ(none.detail_size, 0u) << "a log of its header alone";
}

history::LogHash Xxh3Of(std::string_view bytes) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    history::LogHash hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = canonical.digest[i];
    return hash;
}

// The stored hashes are XXH3-128's of the bytes, as xxHash's portable code has them, through
// whichever code the processor takes, over logs past XXH3's internal block (1 KiB) and its
// buffer of 256 bytes, cut in blocks that leave parts of both.
TEST(LogDigest, TheHashesAreXxh3OfTheWholeLogAndOfItsDetailLines) {
    std::string details;
    for (int i = 0; details.size() < 200000; ++i) {
        details += test::DetailLine("Chat", i % 3) + "\r\n";
    }
    const std::string header = test::ImportLog({});
    for (std::size_t per_read : {std::size_t{1} << 16, std::size_t{1000}, std::size_t{257}}) {
        SCOPED_TRACE(per_read);
        for (std::size_t length : {std::size_t{100}, std::size_t{1500}, details.size()}) {
            std::string part = details.substr(0, length);
            const Digested d = Digest(header + part, per_read);
            EXPECT_EQ(d.hash, Xxh3Of(header + part)) << length;
            EXPECT_EQ(d.detail_hash, Xxh3Of(part)) << length;
        }
    }
}

}  // namespace
}  // namespace marfin::run
