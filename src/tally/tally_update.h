// The network tally files during the import phase. Every detail line's count is added
// to its conference's TallyRecord in the tally file of each configuration record that
// names the conference, or appended as a new record. The files are held in memory from
// their first use in the run and written out at the end of the import (or by the error
// trap), so a detail line costs time in proportion to its matches, not to the size of
// the configuration, and the files end exactly as record-by-record updates leave them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bbs/conference_config.h"
#include "tally/tally_names.h"

namespace marfin::tally {

// Removes the previous run's tally files: those of the NetworkTable's entries and of
// every NetworkName text in the configuration (section 5).
void DeleteStaleTallyFiles(const TallyNames& names);

class ImportTally {
public:
    ImportTally(const bbs::ConferenceConfiguration& config, const TallyNames& names);

    // One detail line: conference name (trailing blanks removed) and message count.
    void TallyImportLine(std::string_view conference_name, std::int64_t message_count);

    // Writes every tally file changed in memory back to disk.
    void WriteTallyFiles();

private:
    struct TallyFile {
        std::string name;
        bool loaded = false;
        bool changed = false;
        std::string bytes;                                  // the file's content
        std::vector<std::int64_t> counts;                   // MessageCount of each record
        std::unordered_map<std::string, std::size_t> find;  // name field -> first record
    };
    struct Match {
        std::size_t record;        // configuration record number
        std::size_t file;          // index into files_
        std::ptrdiff_t tally = -1;  // its tally record once known
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    TallyFile& Open(std::size_t file);
    void Tally(Match& match, std::string_view conference_name, std::int64_t message_count);

    std::size_t record_count_;
    std::size_t first_broken_record_ = 0;  // 0: every record's name fields hold a NUL
    std::vector<TallyFile> files_;
    std::unordered_map<std::string, std::vector<Match>, NameHash, std::equal_to<>> matches_;
};

}  // namespace marfin::tally
