// The configuration loader, the import log reader and the tally update on an arbitrary
// MCONF.DAT and detail lines: either a clean failure or tally files of whole records,
// and a count of the mail no box shows that agrees with what was read.
#include <algorithm>
#include <filesystem>
#include <set>

#include "common/byte_source.h"
#include "common/dos_text.h"
#include "common/error.h"
#include "harness.h"
#include "tally/import_log.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

// The input is split in two: the first part becomes the configuration, the second the detail lines
// of an import log. What the log reader reports is compared with a second, plain pass over the
// same bytes, and the files left in the working directory are then checked. A marfin::Error at any
// stage is an accepted outcome, but the file checks still run after it. They look at everything in
// the directory, so it has to be fresh for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts =
        marfin::fuzz::Split({reinterpret_cast<const char*>(data), size}, 2);
    marfin::fuzz::FreshWorkingDirectory();
    try {
        // MCONF.DAT in pieces that split records anywhere, as blocks read from a file may.
        marfin::bbs::ConfigurationBuilder builder("MCONF.DAT");
        // From 1 to 509 bytes, never 0, or the loop would not advance: 600 bytes go in pieces of
        // 92, which cut across the 256-byte records.
        std::size_t piece = 1 + parts[0].size() % 509;
        for (std::size_t at = 0; at < parts[0].size(); at += piece)
            builder.Add(std::string_view(parts[0]).substr(at, piece));
        auto config = std::move(builder).Finish();
        std::int64_t conferences = 0;
        for (const auto& e : config.networks) conferences += e.ConferenceCount;
        // A configuration without a whole record still counts one conference, hence the floor of
        // 1.
        marfin::fuzz::Check(
            conferences == static_cast<std::int64_t>(std::max<std::size_t>(config.record_count, 1)),
            "conference counts add up to the records");
        // For example, 600 bytes are two whole records and 88 bytes over.
        marfin::fuzz::Check(config.incomplete_record_bytes == parts[0].size() % 256,
                            "the incomplete last record is the length's remainder");
        marfin::tally::TallyNames names(config);
        marfin::tally::ImportTally tally(config, names);
        // Six fixed heading lines come first, so that the fuzzed bytes start at the first detail
        // line.
        const std::string log_bytes = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + parts[1];
        marfin::MemorySource log(log_bytes);
        // Caught separately, so that a log refused midway still has its tallies written and
        // checked below.
        try {
            marfin::tally::UnlistedMail mail =
                marfin::tally::ReadImportLog(log, "import log", tally, config);
            marfin::MemorySource again(log_bytes);
            marfin::DosTextReader reader(again);
            // Starting at -6 skips the heading: the count reaches 0 at the first detail line and
            // ends as the number of detail lines.
            std::int64_t lines = -6, messages = 0;
            for (std::string_view line; reader.NextLine(line); ++lines) {
                if (lines >= 0) messages += marfin::tally::ParseDetailLine(line).message_count;
            }
            marfin::fuzz::Check(mail.detail_lines == lines && mail.messages == messages,
                                "every detail line and its count is read");
            // The set merges equal names, so a name listed twice makes it smaller than the list.
            std::set<std::string> unknown;
            for (const auto& u : mail.unknown_names) unknown.insert(u.name);
            marfin::fuzz::Check(unknown.size() == mail.unknown_names.size(),
                                "each unknown name is listed once");
            marfin::fuzz::Check(
                mail.unknown_names.size() <= marfin::tally::UnlistedMail::kListedNames,
                "the unknown names listed are bounded");
            marfin::fuzz::Check(config.record_count > 0 || mail.unshown_files.empty(),
                                "without a conference nothing is tallied");
        } catch (const marfin::Error&) {
        }
        tally.WriteTallyFiles();
    } catch (const marfin::Error&) {
    }
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        // The length test comes first because substr would throw on a shorter name; a file named
        // just ".DAT" passes.
        marfin::fuzz::Check(
            e.is_regular_file() && name.size() >= 4 && name.substr(name.size() - 4) == ".DAT",
            "only tally files are written");
        // A record is 33 bytes; an empty file passes, one of 50 bytes does not.
        marfin::fuzz::Check(std::filesystem::file_size(e.path()) % 33 == 0,
                            "tally files hold whole records");
    }
    return 0;
}
