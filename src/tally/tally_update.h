// The network tally files during the import phase. Every detail line's count is added
// to its conference's TallyRecord in the tally file of each configuration record that
// names the conference, or appended as a new record. A tally file is created on disk at
// its network's first match; its records stay in memory until the sort cycle writes the
// file once, in order, or the error trap writes them as record-by-record updates leave
// them. A detail line costs time in proportion to its matches, not to the configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bbs/conference_config.h"
#include "common/name_index.h"
#include "common/run_mode.h"
#include "platform/file.h"
#include "tally/detail_line.h"
#include "tally/tally_names.h"
#include "tally/tally_record.h"
#include "tally/unlisted_mail.h"

namespace marfin::tally {

// Removes the previous run's tally files: those of the NetworkTable's entries and of
// every NetworkName text in the configuration (section 5); a dry run removes none, and
// stops where a removal would fail.
void DeleteStaleTallyFiles(const TallyNames& names, RunMode mode = RunMode::Run);

// Removes a tally or work file that an earlier run left. A file that is not there is no
// error; any other failure throws Error ("cannot delete").
void RemoveStaleFile(const std::string& name, RunMode mode = RunMode::Run);

// A run's tally files are made on disk, each at its network's first match; a dry run's
// stay in memory, each starting as the empty file the run would make (the run has removed
// the earlier one), where this user could make it.
class ImportTally {
public:
    ImportTally(const bbs::ConferenceConfiguration& config, const TallyNames& names,
                RunMode mode = RunMode::Run);
    RunMode Mode() const { return mode_; }

    // Tallies detail lines in file order. Each line enters section 9, then the sections
    // of its matching configuration records (10 to 17), and leaves the last one in force
    // for the next. A failure stops at its line; the lines before it have been tallied.
    void Add(std::span<const DetailLine> lines);

    // What the lines tallied so far brought that no box of the reports shows, and what
    // was read.
    UnlistedMail Unlisted() const;

    // The tally file of a NetworkTable entry, when a match of this run has created it.
    std::optional<std::size_t> NetworkFile(std::size_t entry) const;
    std::size_t FileCount() const { return files_.size(); }
    bool Created(std::size_t file) const { return created_[file] != 0; }
    // Named after a NetworkTable entry: the file its box shows.
    bool Shown(std::size_t file) const { return network_of_file_[file] >= 0; }
    // Its records as the updates have left them.
    std::string Records(std::size_t file) const;
    // Writes bytes as the whole tally file, the one write it gets in a run.
    void WriteOut(std::size_t file, std::string_view bytes);

    // Writes every created tally file not yet written out, with its records as the
    // updates have left them (the error trap's last step).
    void WriteTallyFiles();

private:
    // A line on its way through a batch, a step a stage: HashName hashes the name and starts
    // bringing its index slot into the cache, FindCandidate reads the slot and starts on the
    // name's cell, ConfirmName checks the name and starts on its configuration records,
    // FetchFirstCount starts on the count of the first one's tally record, and TallyLine
    // tallies it.
    static constexpr std::uint32_t kNoMatch = NameIndex::kAbsent;  // the name is no conference's
    struct LineKey {
        std::uint64_t hash = 0;
        std::uint32_t entry = NameIndex::kAbsent;
        std::uint32_t first_match = kNoMatch;
    };
    LineKey HashName(std::string_view conference_name) const;
    void FindCandidate(LineKey& key) const;
    void ConfirmName(LineKey& key, std::string_view conference_name) const;
    void FetchFirstCount(const LineKey& key) const;
    void TallyLine(const DetailLine& line, const LineKey& key);

    // The count of one TallyRecord; its MessageCount field is written from it when the
    // file is written out, if an update touched it.
    struct Count {
        std::int32_t value = 0;  // -999 to 9999
        bool updated = false;
    };
    struct TallyFile {
        std::string name;
        bool written = false;  // its records have gone to disk
        std::string bytes;     // the file's content; counts are applied when it is written
        std::vector<std::uint32_t> records;      // counts_ index of each record
        std::optional<platform::File> disk;      // open from creation to the write, if kept
        std::uint64_t disk_length = 0;           // the file's length when it was opened
        std::vector<std::string> network_names;  // the NetworkName texts that choose it
        std::int64_t messages = 0;               // tallied in it by this run
    };
    // A tally file stays open from its creation to its write while its descriptor lies
    // in the lower half of those the process may hold (the limit is read at the first
    // tally file); the others are closed once made and opened again for the write. The
    // tally files never take more than half the descriptors, whatever the limit and the
    // number of networks, and the rest stay free for the log, the directory and the
    // reports.
    std::size_t keep_open_below_ = 0;
    std::size_t files_created_ = 0;
    struct Match {
        std::uint32_t record;     // configuration record number
        std::uint32_t file;       // index into files_
        std::int32_t count = -1;  // counts_ index of its tally record once known
        bool last = false;        // the last record of its name
        bool shared = false;      // first of a name that boxes of several networks show
    };

    TallyFile& Open(std::size_t file);
    // Makes a tally record (of file, with its count at counts_[count]) one to be found by
    // its name field, and by number and name when by_number is set.
    void Index(std::uint32_t file, TallyRecordView record, std::uint32_t count, bool by_number);
    void Tally(Match& match, std::string_view conference_name, std::int64_t message_count);
    void FindSharedNames(const bbs::ConferenceConfiguration& config);
    void NoteUnknownName(const DetailLine& line, std::uint64_t hash);
    void NoteSharedName(std::uint32_t first_match, std::int64_t message_count);

    RunMode mode_;
    std::size_t record_count_;
    std::size_t first_broken_record_ = 0;  // 0: every record's name fields hold a NUL
    std::vector<TallyFile> files_;
    std::vector<char> created_;  // for each of files_: a match of this run has opened it
    std::unordered_map<std::string, std::uint32_t> file_index_;  // tally file name -> files_
    std::vector<std::int32_t> network_of_file_;  // NetworkTable entry of each file, or -1
    std::vector<std::int32_t> file_of_network_;  // files_ entry of each table entry, or -1
    std::vector<Count> counts_;
    // The first tally record of each file and ConferenceName field, and of each file,
    // ConferenceNumber and ConferenceName together (the first 29 bytes of a record):
    // keys are the file's number (4 bytes) and the fields; values index counts_.
    NameIndex record_by_name_, record_by_number_and_name_;
    NameIndex conference_index_;  // ConferenceName text -> its first entry in matches_
    std::vector<Match> matches_;  // the records of each name together, in record order

    // What no box shows, gathered as the lines go by.
    UnlistedMail read_;
    NameIndex unknown_index_;  // name -> its entry in read_.unknown_names
    struct Shared {
        SharedName name;
        bool met = false;
    };
    std::vector<Shared> shared_;
    std::unordered_map<std::uint32_t, std::uint32_t> shared_of_;  // first match -> shared_
    std::vector<std::uint32_t> shared_met_;  // shared_ entries in order of their first line
};

}  // namespace marfin::tally
