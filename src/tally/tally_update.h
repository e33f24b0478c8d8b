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
#include "common/name_index.h"
#include "tally/tally_names.h"

namespace marfin::tally {

// Removes the previous run's tally files: those of the NetworkTable's entries and of
// every NetworkName text in the configuration (section 5).
void DeleteStaleTallyFiles(const TallyNames& names);

class ImportTally {
public:
    ImportTally(const bbs::ConferenceConfiguration& config, const TallyNames& names);

    // One detail line: conference name (trailing blanks removed) and message count.
    void TallyImportLine(std::string_view conference_name, std::int64_t message_count) {
        LineKey key = PrepareLine(conference_name);
        ResolveLine(key, conference_name);
        TallyImportLine(conference_name, message_count, key);
    }

    // Reading ahead, in three steps over a batch of lines: PrepareLine starts bringing
    // the name's index slot into the cache, ResolveLine finds the name and starts on
    // its records, TallyImportLine tallies the line (in file order).
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFF;  // the name is no conference's
    struct LineKey {
        std::uint64_t hash = 0;
        std::uint32_t group = kNoGroup;
    };
    LineKey PrepareLine(std::string_view conference_name) const;
    void ResolveLine(LineKey& key, std::string_view conference_name) const;
    void TallyImportLine(std::string_view conference_name, std::int64_t message_count,
                         const LineKey& key);

    // Writes every tally file changed in memory back to disk.
    void WriteTallyFiles();

private:
    // The count of one TallyRecord; its MessageCount field is written from it when the
    // file is written out, if an update touched it.
    struct Count {
        std::int64_t value = 0;
        bool updated = false;
    };
    struct TallyFile {
        std::string name;
        bool loaded = false;
        bool changed = false;
        std::string bytes;                                  // the file's content
        std::vector<std::uint32_t> records;                 // counts_ index of each record
        std::unordered_map<std::string, std::size_t> find;  // name field -> first record
    };
    struct Match {
        std::uint32_t record;     // configuration record number
        std::uint32_t file;       // index into files_
        std::int64_t count = -1;  // counts_ index of its tally record once known
    };
    struct Group {
        std::uint32_t first, end;  // its records in matches_
    };

    TallyFile& Open(std::size_t file);
    void Tally(Match& match, std::string_view conference_name, std::int64_t message_count);

    std::size_t record_count_;
    std::size_t first_broken_record_ = 0;  // 0: every record's name fields hold a NUL
    std::vector<TallyFile> files_;
    std::vector<Count> counts_;
    NameIndex conference_index_;  // ConferenceName text -> groups_ entry
    std::vector<Group> groups_;
    std::vector<Match> matches_;  // the records of each name together, in record order
};

}  // namespace marfin::tally
