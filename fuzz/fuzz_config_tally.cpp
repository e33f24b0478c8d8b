// The configuration loader and the tally update on an arbitrary MCONF.DAT and detail
// lines: either a clean failure or tally files of whole records.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/dos_text.h"
#include "common/error.h"
#include "harness.h"
#include "tally/import_log.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts =
        marfin::fuzz::Split({reinterpret_cast<const char*>(data), size}, 2);
    marfin::fuzz::FreshWorkingDirectory();
    try {
        auto config = marfin::bbs::ParseConferenceConfiguration(parts[0], "MCONF.DAT");
        std::int64_t conferences = 0;
        for (const auto& e : config.networks) conferences += e.ConferenceCount;
        marfin::fuzz::Check(conferences == static_cast<std::int64_t>(std::max<std::size_t>(
                                               config.ConferenceRecordCount, 1)),
                            "conference counts add up to the records");
        marfin::tally::TallyNames names(config);
        marfin::tally::ImportTally tally(config, names);
        marfin::MemorySource source(parts[1]);
        marfin::DosTextReader reader(source);
        std::string line;
        try {
            while (!reader.AtEnd()) {
                reader.ReadLine(line, marfin::tally::kDetailColumns);
                auto d = marfin::tally::ParseDetailLine(line);
                tally.TallyImportLine(d.conference_name, d.message_count);
            }
        } catch (const marfin::Error&) {
        }
        tally.WriteTallyFiles();
    } catch (const marfin::Error&) {
    }
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        marfin::fuzz::Check(
            e.is_regular_file() && name.size() >= 4 && name.substr(name.size() - 4) == ".DAT",
            "only tally files are written");
        marfin::fuzz::Check(std::filesystem::file_size(e.path()) % 33 == 0,
                            "tally files hold whole records");
    }
    return 0;
}
