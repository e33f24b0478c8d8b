// Removing stale tally files (section 5), tallying detail lines (sections 10 to 17), and
// what the lines bring that no box shows.
#include "tally/tally_update.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/number.h"
#include "platform/file.h"
#include "platform/open_files.h"
#include "tally/tally_record.h"

namespace marfin::tally {

void RemoveStaleFile(const std::string& name, RunMode mode) {
    int e = mode == RunMode::Run ? platform::RemoveFile(name) : platform::CheckRemoveFile(name);
    if (e != 0 && e != ENOENT) throw Error(SystemCause("cannot delete", name, e));
}

void DeleteStaleTallyFiles(const TallyNames& names, RunMode mode) {
    // One reading of the directory spares the probe of every name that is not there.
    std::optional<platform::DirectoryListing> listing = platform::ListDirectory(".");
    for (const std::string& file : names.AllTallyFileNames()) {
        platform::EntryKind kind = platform::EntryKind::AskTheProbe;
        if (listing) {
            auto at = listing->find(file);
            if (at == listing->end()) continue;
            kind = at->second;
        }
        bool exists = kind == platform::EntryKind::RegularFile ||
                      (kind == platform::EntryKind::AskTheProbe && platform::FileExists(file));
        if (exists) RemoveStaleFile(file, mode);
    }
}

ImportTally::ImportTally(const bbs::ConferenceConfiguration& config, const TallyNames& names,
                         RunMode mode)
    : mode_(mode), record_count_(config.record_count) {
    std::vector<Match> in_record_order;
    std::vector<std::uint32_t> name_of;  // conference_index_ entry of each record
    std::vector<std::uint32_t> first;    // matches_ position of each name, counted first
    in_record_order.reserve(record_count_);
    name_of.reserve(record_count_);
    conference_index_.Reserve(record_count_);
    NameIndex file_of_network;  // NetworkName text -> files_ entry
    for (std::size_t r = 1; r <= record_count_; ++r) {
        const bbs::ConferenceRecord& record = config.records[r - 1];
        if (!record.ConferenceName || !record.NetworkName) {
            first_broken_record_ = r;  // every detail line stops here, in section 10
            break;
        }
        std::uint32_t file = file_of_network.Find(*record.NetworkName);
        if (file == NameIndex::kAbsent) {
            auto [at, added] =
                file_index_.try_emplace(TallyFileName(names.BaseName(*record.NetworkName)),
                                        static_cast<std::uint32_t>(files_.size()));
            if (added) {
                files_.emplace_back().name = at->first;
                created_.push_back(0);
            }
            file = file_of_network.Insert(*record.NetworkName, at->second);
            files_[file].network_names.push_back(*record.NetworkName);
        }
        auto entries = static_cast<std::uint32_t>(conference_index_.Size());
        std::uint32_t entry = conference_index_.Insert(*record.ConferenceName, entries);
        if (entry == first.size()) first.push_back(0);
        ++first[entry];
        name_of.push_back(entry);
        in_record_order.push_back({static_cast<std::uint32_t>(r), file});
    }
    // The records of each name together, names in order of first occurrence: a counting
    // sort keeps record order within a name.
    matches_.resize(in_record_order.size());
    std::uint32_t position = 0;
    for (std::uint32_t e = 0; e < first.size(); ++e) {
        std::uint32_t count = first[e];
        first[e] = position;
        conference_index_.SetValue(e, position);
        position += count;
        matches_[position - 1].last = true;
    }
    std::vector<std::uint32_t> next = first;
    for (std::size_t i = 0; i < in_record_order.size(); ++i) {
        Match& m = matches_[next[name_of[i]]++];
        m.record = in_record_order[i].record;
        m.file = in_record_order[i].file;
    }
    // The file each box shows: the one named after its NetworkTable entry.
    network_of_file_.assign(files_.size(), -1);
    file_of_network_.assign(config.networks.size(), -1);
    for (std::size_t i = 0; i < config.networks.size(); ++i) {
        auto at = file_index_.find(TallyFileName(names.BaseName(config.networks[i].Name)));
        if (at == file_index_.end()) continue;
        network_of_file_[at->second] = static_cast<std::int32_t>(i);
        file_of_network_[i] = static_cast<std::int32_t>(at->second);
    }
    FindSharedNames(config);
}

void ImportTally::FindSharedNames(const bbs::ConferenceConfiguration& config) {
    std::vector<std::int32_t> shown;  // the boxes of one name's records
    for (std::size_t first = 0; first < matches_.size();) {
        shown.clear();
        std::size_t m = first;
        for (;; ++m) {
            std::int32_t network = network_of_file_[matches_[m].file];
            if (network >= 0) shown.push_back(network);
            if (matches_[m].last) break;
        }
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        if (shown.size() > 1) {
            matches_[first].shared = true;
            SharedName name{*config.records[matches_[first].record - 1].ConferenceName, {}, 0};
            for (std::int32_t network : shown)
                name.networks.push_back(config.networks[static_cast<std::size_t>(network)].Name);
            shared_of_.emplace(static_cast<std::uint32_t>(first),
                               static_cast<std::uint32_t>(shared_.size()));
            shared_.push_back({std::move(name), false});
        }
        first = m + 1;
    }
}

ImportTally::TallyFile& ImportTally::Open(std::size_t index) {
    TallyFile& file = files_[index];
    if (created_[index]) return file;
    if (files_created_++ == 0) {
        // The first tally file of the run: the index by name is made ready for as many
        // records as the configuration can give (the one by number grows as needed).
        record_by_name_.Reserve(record_count_);
        keep_open_below_ = platform::OpenFileLimit() / 2;
    }
    if (mode_ == RunMode::DryRun) {
        platform::File::CheckCreate(file.name, "tally file");
        EnterSection(Section::TallyRecordRead);
        created_[index] = 1;
        return file;
    }
    platform::File disk =
        platform::File::Open(file.name, platform::OpenMode::ReadWrite, "tally file");
    EnterSection(Section::TallyRecordRead);
    file.disk_length = disk.SizeAtOpen();
    // Made by this run, the file is empty; one that was there already is read as it is.
    if (file.disk_length != 0) file.bytes = disk.ReadToEnd();
    for (TallyRecordView record : TallyRecords(file.bytes)) {
        Index(static_cast<std::uint32_t>(index), record, static_cast<std::uint32_t>(counts_.size()),
              true);
        file.records.push_back(static_cast<std::uint32_t>(counts_.size()));
        counts_.push_back({static_cast<std::int32_t>(record.Count()), false});
    }
    if (static_cast<std::size_t>(disk.Descriptor()) < keep_open_below_)
        file.disk.emplace(std::move(disk));
    created_[index] = 1;
    return file;
}

namespace {

// A key of the tally record indexes: the file's number, then the fields.
std::string_view RecordKey(char (&key)[4 + kCountOffset], std::uint32_t file,
                           std::string_view fields) {
    std::memcpy(key, &file, 4);
    fields.copy(key + 4, kCountOffset);
    return {key, 4 + fields.size()};
}

}  // namespace

void ImportTally::Index(std::uint32_t file, TallyRecordView record, std::uint32_t count,
                        bool by_number) {
    char key[4 + kCountOffset];
    record_by_name_.Insert(RecordKey(key, file, record.NameField()), count);
    if (by_number) {
        record_by_number_and_name_.Insert(RecordKey(key, file, record.NumberAndName()), count);
    }
}

void ImportTally::Tally(Match& match, std::string_view conference_name,
                        std::int64_t message_count) {
    EnterSection(Section::TallyFileOpen);
    TallyFile& file = Open(match.file);
    EnterSection(Section::TallyRecordRead);
    file.messages += message_count;
    char number[kNumberWidth];
    bool numbered = match.count >= 0 || WriteRightJustified(match.record, number, kNumberWidth);
    if (match.count < 0) {
        // A record keeps a name's first 25 characters. A name of up to 25 is found by its
        // name alone; a longer one only in the record that also holds its own conference
        // number, so two names that agree in their first 25 characters stay apart.
        // The record looked for, its number and name fields filled as the record would hold
        // them (its count is not looked at).
        char wanted[kTallyRecordLength], key[4 + kCountOffset];
        std::memset(wanted, ' ', sizeof wanted);
        bool long_name = conference_name.size() > kNameWidth;
        if (long_name && numbered) std::memcpy(wanted + kNumberOffset, number, kNumberWidth);
        conference_name.copy(wanted + kNameOffset, kNameWidth);
        TallyRecordView record(std::string_view(wanted, sizeof wanted));
        std::uint32_t found =
            long_name ? record_by_number_and_name_.Find(
                            RecordKey(key, match.file, record.NumberAndName()))
                      : record_by_name_.Find(RecordKey(key, match.file, record.NameField()));
        if (found != NameIndex::kAbsent && (numbered || !long_name))
            match.count = static_cast<std::int32_t>(found);
    }
    if (match.count >= 0) {
        EnterSection(Section::CountAdded);
        Count& count = counts_[static_cast<std::size_t>(match.count)];
        std::int64_t total = count.value + message_count;
        if (!FitsWidth(total, kCountWidth)) {
            throw Error("the message count of conference '" + Printable(conference_name) +
                        "' in tally file '" + Printable(file.name) + "' would be " +
                        DecimalText(total) + ", more than its 4 characters hold");
        }
        EnterSection(Section::UpdatedRecord);
        count = {static_cast<std::int32_t>(total), true};
        return;
    }
    EnterSection(Section::NewRecord);
    char count[kCountWidth];
    if (!numbered) {
        throw Error("conference record " + std::to_string(match.record) +
                    " of MCONF.DAT: a tally record numbers conferences with at most 4 digits");
    }
    EnterSection(Section::NewRecordFields);
    if (!WriteRightJustified(message_count, count, kCountWidth)) {
        throw Error("the import log gives conference '" + Printable(conference_name) + "' " +
                    DecimalText(message_count) + " messages, more than a tally record holds");
    }
    EnterSection(Section::NewRecordAppended);
    std::size_t t = file.records.size();
    file.bytes.resize(t * kTallyRecordLength);  // an incomplete last record is written over
    std::string_view kept = conference_name.substr(0, kNameWidth);
    file.bytes.append(number, kNumberWidth)
        .append(kept)
        .append(kNameWidth - kept.size(), ' ')
        .append(count, kCountWidth);
    // A record made here is found by number only for a long name: a configuration
    // record with a name of up to 25 characters never looks a record up by number, and
    // one with a longer name only finds records that carry its own number.
    Index(match.file, TallyRecords(file.bytes)[t], static_cast<std::uint32_t>(counts_.size()),
          conference_name.size() > kNameWidth);
    match.count = static_cast<std::int32_t>(counts_.size());
    file.records.push_back(static_cast<std::uint32_t>(counts_.size()));
    counts_.push_back({static_cast<std::int32_t>(message_count), false});
}

ImportTally::LineKey ImportTally::HashName(std::string_view conference_name) const {
    std::uint64_t hash = NameIndex::Hash(conference_name);
    conference_index_.PrefetchSlot(hash);
    return {hash, NameIndex::kAbsent, kNoMatch};
}

void ImportTally::FindCandidate(LineKey& key) const {
    key.entry = conference_index_.Candidate(key.hash);
    if (key.entry != NameIndex::kAbsent) conference_index_.PrefetchCell(key.entry);
}

void ImportTally::ConfirmName(LineKey& key, std::string_view conference_name) const {
    key.first_match = conference_index_.Confirm(key.entry, conference_name, key.hash);
    if (key.first_match != kNoMatch) __builtin_prefetch(&matches_[key.first_match]);
}

void ImportTally::FetchFirstCount(const LineKey& key) const {
    if (key.first_match == kNoMatch) return;
    const Match& match = matches_[key.first_match];
    __builtin_prefetch(&files_[match.file]);
    __builtin_prefetch(&created_[match.file]);
    if (match.count >= 0) __builtin_prefetch(&counts_[static_cast<std::size_t>(match.count)]);
}

void ImportTally::TallyLine(const DetailLine& line, const LineKey& key) {
    ++read_.detail_lines;
    read_.messages += line.message_count;
    if (key.first_match == kNoMatch) {
        NoteUnknownName(line, key.hash);
    } else if (matches_[key.first_match].shared) {
        NoteSharedName(key.first_match, line.message_count);
    }
    if (record_count_ == 0) return;  // section 9 stays in force
    bool last_record_matched = false;
    if (key.first_match != kNoMatch) {
        for (std::uint32_t m = key.first_match;; ++m) {
            EnterSection(Section::ConfigurationRecord);
            Tally(matches_[m], line.conference_name, line.message_count);
            last_record_matched = matches_[m].record == record_count_;
            if (matches_[m].last) break;
        }
    }
    if (first_broken_record_ != 0) {
        EnterSection(Section::ConfigurationRecord);
        throw Error("conference record " + std::to_string(first_broken_record_) +
                    " of MCONF.DAT: its ConferenceName or NetworkName field holds no NUL byte");
    }
    // The scan ends on the last record: 14 or 17 stays in force when it matched.
    if (!last_record_matched) EnterSection(Section::ConfigurationRecord);
}

void ImportTally::Add(std::span<const DetailLine> lines) {
    // A few lines at a time, so that the lookups of a batch overlap in memory: each step
    // starts on what the next one needs for every line of the batch, and the lines are
    // then tallied in order.
    constexpr std::size_t kBatch = 16;
    LineKey keys[kBatch];
    for (std::size_t at = 0; at < lines.size(); at += kBatch) {
        std::span<const DetailLine> batch = lines.subspan(at, std::min(kBatch, lines.size() - at));
        for (std::size_t i = 0; i < batch.size(); ++i) keys[i] = HashName(batch[i].conference_name);
        for (std::size_t i = 0; i < batch.size(); ++i) FindCandidate(keys[i]);
        for (std::size_t i = 0; i < batch.size(); ++i)
            ConfirmName(keys[i], batch[i].conference_name);
        for (std::size_t i = 0; i < batch.size(); ++i) FetchFirstCount(keys[i]);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            EnterSection(Section::DetailLine);
            TallyLine(batch[i], keys[i]);
        }
    }
}

void ImportTally::NoteUnknownName(const DetailLine& line, std::uint64_t hash) {
    std::uint32_t at = unknown_index_.Find(line.conference_name, hash);
    if (at == NameIndex::kAbsent) {
        if (read_.unknown_names.size() == UnlistedMail::kListedNames) {
            read_.further_unknown_messages += line.message_count;
            return;
        }
        at = unknown_index_.Insert(line.conference_name,
                                   static_cast<std::uint32_t>(read_.unknown_names.size()));
        read_.unknown_names.push_back({std::string(line.conference_name), 0});
    }
    read_.unknown_names[at].messages += line.message_count;
}

void ImportTally::NoteSharedName(std::uint32_t first_match, std::int64_t message_count) {
    std::uint32_t at = shared_of_.at(first_match);
    if (!shared_[at].met) {
        shared_[at].met = true;
        shared_met_.push_back(at);
    }
    shared_[at].name.messages += message_count;
}

UnlistedMail ImportTally::Unlisted() const {
    UnlistedMail mail = read_;
    for (std::size_t f = 0; f < files_.size(); ++f) {
        if (created_[f] && !Shown(f))
            mail.unshown_files.push_back(
                {files_[f].name, files_[f].network_names, files_[f].messages, Records(f)});
    }
    for (std::uint32_t at : shared_met_) mail.shared_names.push_back(shared_[at].name);
    return mail;
}

std::optional<std::size_t> ImportTally::NetworkFile(std::size_t entry) const {
    std::int32_t file = file_of_network_[entry];
    if (file < 0 || !created_[static_cast<std::size_t>(file)]) return std::nullopt;
    return static_cast<std::size_t>(file);
}

std::string ImportTally::Records(std::size_t index) const {
    const TallyFile& file = files_[index];
    std::string bytes = file.bytes;
    for (std::size_t t = 0; t < file.records.size(); ++t) {
        const Count& count = counts_[file.records[t]];
        if (count.updated) {
            WriteRightJustified(count.value, &bytes[t * kTallyRecordLength + kCountOffset],
                                kCountWidth);
        }
    }
    return bytes;
}

void ImportTally::WriteOut(std::size_t index, std::string_view bytes) {
    TallyFile& file = files_[index];
    file.written = true;
    if (mode_ == RunMode::DryRun) return;
    if (!file.disk) {
        file.disk.emplace(platform::File::Open(file.name, platform::OpenMode::Write, "tally file"));
        file.disk_length = file.disk->SizeAtOpen();
    }
    file.disk->WriteAt(0, bytes);
    if (file.disk_length > bytes.size()) file.disk->Truncate(bytes.size());
    platform::File disk = std::move(*file.disk);
    file.disk.reset();
    disk.Close();
}

void ImportTally::WriteTallyFiles() {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        if (created_[f] && !files_[f].written) WriteOut(f, Records(f));
    }
}

}  // namespace marfin::tally
