// Reading the import log: its header lines, then its detail lines cut and handed to the
// tally a batch at a time.
#include "tally/import_log.h"

#include <optional>
#include <vector>

#include "common/dos_text.h"
#include "common/error.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::tally {

namespace {

// Detail lines go to the tally a batch at a time, so that it can overlap the lookups of
// a batch in memory. A read that fails ends the run only after the lines before it have
// been tallied, under the section they leave in force.
void ReadDetailLines(DosTextReader& reader, ImportTally& tally) {
    constexpr std::size_t kBatch = 16;
    char names[kBatch][kNameColumns];  // the names, kept past the reader's next read
    DetailLine batch[kBatch];
    for (;;) {
        std::size_t n = 0;
        std::optional<std::string> read_failure;
        try {
            std::string_view line;
            while (n < kBatch && reader.NextLine(line, kDetailColumns)) {
                DetailLine detail = ParseDetailLine(line);
                batch[n] = {{names[n], detail.conference_name.copy(names[n], kNameColumns)},
                            detail.message_count};
                ++n;
            }
        } catch (const Error& e) {
            read_failure = e.what();
        }
        tally.Add(std::span<const DetailLine>(batch, n));
        if (read_failure) throw Error(*read_failure);
        if (n < kBatch) return;
    }
}

// The log's bytes, each block shown to the observer as it is read.
class ObservedSource : public ByteSource {
public:
    ObservedSource(ByteSource& source, const LogBlockObserver& observer)
        : source_(source), observer_(observer) {}
    std::size_t Read(char* into, std::size_t size) override {
        std::size_t n = source_.Read(into, size);
        if (n > 0) observer_(std::string_view(into, n));
        return n;
    }

private:
    ByteSource& source_;
    const LogBlockObserver& observer_;
};

}  // namespace

UnlistedMail ReadImportLog(ByteSource& log, std::string_view path, ImportTally& tally,
                           bbs::ConferenceConfiguration& config, const LogBlockObserver& observer,
                           const LogHeaderObserver& header_end) {
    EnterSection(Section::LogHeaderStart);
    ObservedSource observed(log, observer);
    ByteSource& source = observer ? static_cast<ByteSource&>(observed) : log;
    // Blocks of 64 KB: large enough that a read costs little per line, small enough that
    // the block does not push the conference index out of the second-level cache.
    constexpr std::size_t kBlock = 1 << 16;
    DosTextReader reader(source, kBlock);
    std::string first_line;
    for (int header = 1; header <= 6; ++header) {
        if (header == 3) EnterSection(Section::LogHeaderMiddle);
        if (header == 5) EnterSection(Section::LogHeaderEnd);
        // The start of line 1 is kept to tell a log saved with LF line ends, which
        // reads as one line.
        std::string_view line;
        if (!reader.NextLine(line, header == 1 ? 4096 : kDetailColumns)) {
            throw Error(Cause("import log", path,
                              "ends before header line " + std::to_string(header) +
                                  " (it opens with six header lines" + LineEndHint(first_line) +
                                  ")"));
        }
        if (header == 1) first_line = line;
    }
    if (header_end) header_end(reader.Offset());
    ReadDetailLines(reader, tally);
    if (observer) {
        // The bytes after a Ctrl-Z are no text, but they are the file's.
        std::vector<char> rest(kBlock);
        while (source.Read(rest.data(), rest.size()) != 0) {
        }
    }
    bbs::CloseConferenceConfiguration(config);
    return tally.Unlisted();
}

UnlistedMail ReadImportLog(const std::string& import_log, ImportTally& tally,
                           bbs::ConferenceConfiguration& config, const LogBlockObserver& observer,
                           const LogHeaderObserver& header_end) {
    EnterSection(Section::LogHeaderStart);
    std::string path = platform::ResolveDosName(import_log);
    auto file = [&] {
        try {
            return platform::File::Open(path, platform::OpenMode::Read, "import log");
        } catch (const Error& e) {
            throw Error(e.what() + RunParameterNote(3, "import log", import_log, false));
        }
    }();
    return ReadImportLog(file, path, tally, config, observer, header_end);
}

}  // namespace marfin::tally
