// Reading the import log.
#include "tally/import_log.h"

#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/dos_text.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "common/number.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::tally {

namespace {

// The count column as the import writes it, digits right-aligned after blanks, read
// without the general rule; anything else (a sign, a tab, a fraction, a short line)
// goes to ParseCount. Returns -1 for those.
std::int64_t PlainCount(std::string_view field) {
    if (field.size() != 6) return -1;
    std::int64_t value = 0;
    std::size_t i = 0;
    while (i < 6 && field[i] == ' ') ++i;
    if (i == 6) return 0;
    for (; i < 6; ++i) {
        unsigned digit = static_cast<unsigned char>(field[i]) - '0';
        if (digit > 9) return -1;
        value = value * 10 + digit;
    }
    return value;
}

// The name columns with trailing blanks removed. A line that holds all 41 of them is
// compared with blanks sixteen bytes at a time where the processor allows.
std::string_view ConferenceName(std::string_view line) {
#if defined(__SSE2__)
    if (line.size() >= 57) {
        const char* p = line.data() + 16;
        const __m128i blanks = _mm_set1_epi8(' ');
        auto other = [&](std::size_t at) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)) &
                                              0xFFFF)
                   << at;
        };
        std::uint64_t mask = other(0) | other(16) | other(25);  // bytes 0-40 that are no blank
        return {p, mask == 0 ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(mask))};
    }
#endif
    return TrimTrailingBlanks(Columns(line, 16, 41));
}

}  // namespace

DetailLine ParseDetailLine(std::string_view line) {
    std::string_view count = Columns(line, 57, 6);
    std::int64_t plain = PlainCount(count);
    return {ConferenceName(line), plain >= 0 ? plain : ParseCount(count)};
}

namespace {

// Detail lines are read a few at a time so that the name lookups of a batch overlap in
// memory; each is still tallied in file order, and a read that fails ends the run only
// after the lines before it have been tallied, under the section they leave in force.
void ReadDetailLines(DosTextReader& reader, ImportTally& tally) {
    constexpr std::size_t kBatch = 16;
    struct Pending {
        char name[41];
        std::size_t name_length;
        std::int64_t count;
        ImportTally::LineKey key;
        std::string_view Name() const { return {name, name_length}; }
    } batch[kBatch];
    for (bool more = true; more;) {
        std::size_t n = 0;
        std::optional<std::string> read_failure;
        try {
            std::string_view line;
            while (n < kBatch) {
                if (!reader.NextPlainLine(line, kDetailColumns)) {
                    if (reader.AtEnd()) break;
                    line = reader.ReadLineView(kDetailColumns);
                }
                // The line is cut and its name hashed where it lies in the reader's
                // block; only the name is kept for the later steps.
                DetailLine detail = ParseDetailLine(line);
                Pending& p = batch[n++];
                p.key = tally.PrepareLine(detail.conference_name);
                p.name_length = detail.conference_name.copy(p.name, sizeof p.name);
                p.count = detail.message_count;
            }
        } catch (const Error& e) {
            read_failure = e.what();
        }
        more = n == kBatch && !read_failure;
        for (std::size_t i = 0; i < n; ++i) tally.LocateLine(batch[i].key);
        for (std::size_t i = 0; i < n; ++i) tally.ResolveLine(batch[i].key, batch[i].Name());
        for (std::size_t i = 0; i < n; ++i) tally.ReachLine(batch[i].key);
        for (std::size_t i = 0; i < n; ++i) {
            EnterSection(Section::DetailLine);
            tally.TallyImportLine(batch[i].Name(), batch[i].count, batch[i].key);
        }
        if (read_failure) throw Error(*read_failure);
    }
}

}  // namespace

void ReadImportLog(const std::string& import_log, ImportTally& tally,
                   bbs::ConferenceConfiguration& config) {
    EnterSection(Section::LogHeaderStart);
    std::string path = platform::ResolveDosName(import_log);
    auto file = [&] {
        try {
            return platform::File::Open(path, platform::OpenMode::Read, "import log");
        } catch (const Error& e) {
            throw Error(e.what() + RunParameterNote(3, "import log", import_log, false));
        }
    }();
    // Blocks of 64 KB: large enough that a read costs little per line, small enough that
    // the block does not push the conference index out of the second-level cache.
    DosTextReader reader(file, 1 << 16);
    reader.SetDescription(Cause("import log", path, "read past the end"));
    std::string line, first_line;
    for (int header = 1; header <= 6; ++header) {
        if (header == 3) EnterSection(Section::LogHeaderMiddle);
        if (header == 5) EnterSection(Section::LogHeaderEnd);
        if (reader.AtEnd()) {
            throw Error(Cause("import log", path,
                              "ends before header line " + std::to_string(header) +
                                  " (it opens with six header lines" + LineEndHint(first_line) +
                                  ")"));
        }
        // The start of line 1 is kept to tell a log saved with LF line ends, which
        // reads as one line.
        reader.ReadLine(header == 1 ? first_line : line, header == 1 ? 4096 : kDetailColumns);
    }
    ReadDetailLines(reader, tally);
    bbs::CloseConferenceConfiguration(config);
}

}  // namespace marfin::tally
