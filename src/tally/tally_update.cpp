// Removing stale tally files (section 5) and tallying detail lines (sections 10 to 17).
#include "tally/tally_update.h"

#include "common/error.h"
#include "common/fixed_field.h"
#include "common/number.h"
#include "common/record_file.h"
#include "platform/command.h"
#include "platform/file.h"
#include "tally/tally_record.h"

namespace marfin::tally {

void DeleteStaleTallyFiles(const TallyNames& names) {
    for (const std::string& file : names.AllTallyFileNames()) {
        if (platform::FileExists(file)) platform::RunCommand(platform::DeleteCommand(file));
    }
}

ImportTally::ImportTally(const bbs::ConferenceConfiguration& config, const TallyNames& names)
    : record_count_(config.ConferenceRecordCount) {
    std::unordered_map<std::string, std::size_t> file_of_base;
    for (std::size_t r = 1; r <= record_count_; ++r) {
        const bbs::ConferenceRecord& record = config.records[r - 1];
        if (!record.ConferenceName || !record.NetworkName) {
            first_broken_record_ = r;  // every detail line stops here, in section 10
            break;
        }
        auto [at, added] = file_of_base.try_emplace(names.BaseName(*record.NetworkName),
                                                    files_.size());
        if (added) files_.emplace_back().name = TallyFileName(at->first);
        matches_[*record.ConferenceName].push_back({r, at->second});
    }
}

ImportTally::TallyFile& ImportTally::Open(std::size_t index) {
    TallyFile& file = files_[index];
    if (file.loaded) return file;
    platform::File disk = platform::File::Open(file.name, platform::OpenMode::ReadWrite,
                                               "tally file");
    SetSection(12);
    char block[1 << 16];
    while (std::size_t n = disk.Read(block, sizeof block)) file.bytes.append(block, n);
    std::size_t count = RecordCount(file.bytes.size(), kTallyRecordLength);
    for (std::size_t t = 0; t < count; ++t) {
        std::string_view record(file.bytes.data() + t * kTallyRecordLength, kTallyRecordLength);
        file.find.try_emplace(std::string(record.substr(kNameOffset, kNameWidth)), t);
        file.counts.push_back(ParseCount(record.substr(kCountOffset, kCountWidth)));
    }
    file.loaded = true;
    return file;
}

void ImportTally::Tally(Match& match, std::string_view conference_name,
                        std::int64_t message_count) {
    SetSection(11);
    TallyFile& file = Open(match.file);
    SetSection(12);
    if (match.tally < 0) {
        // Names longer than 25 characters match on their first 25, the part a record keeps.
        auto found = file.find.find(Fit(conference_name, kNameWidth));
        if (found != file.find.end()) match.tally = static_cast<std::ptrdiff_t>(found->second);
    }
    if (match.tally >= 0) {
        SetSection(13);
        auto t = static_cast<std::size_t>(match.tally);
        std::int64_t total = file.counts[t] + message_count;
        auto text = RightJustified(total, kCountWidth);
        if (!text) {
            throw Error("the message count of conference '" + Printable(conference_name) +
                        "' in tally file '" + Printable(file.name) + "' would be " +
                        DecimalText(total) + ", more than its 4 characters hold");
        }
        SetSection(14);
        file.bytes.replace(t * kTallyRecordLength + kCountOffset, kCountWidth, *text);
        file.counts[t] = total;
        file.changed = true;
        return;
    }
    SetSection(15);
    auto number = RightJustified(static_cast<std::int64_t>(match.record), kNumberWidth);
    if (!number) {
        throw Error("conference record " + std::to_string(match.record) +
                    " of MCONF.DAT: a tally record numbers conferences with at most 4 digits");
    }
    SetSection(16);
    auto count = RightJustified(message_count, kCountWidth);
    if (!count) {
        throw Error("the import log gives conference '" + Printable(conference_name) + "' " +
                    DecimalText(message_count) + " messages, more than a tally record holds");
    }
    SetSection(17);
    std::size_t t = RecordCount(file.bytes.size(), kTallyRecordLength);
    std::string key = Fit(conference_name, kNameWidth);
    file.bytes.resize(t * kTallyRecordLength);  // an incomplete last record is written over
    file.bytes += EncodeTallyRecord({*number, key, *count});
    file.counts.push_back(message_count);
    file.find.try_emplace(std::move(key), t);
    file.changed = true;
    match.tally = static_cast<std::ptrdiff_t>(t);
}

void ImportTally::TallyImportLine(std::string_view conference_name, std::int64_t message_count) {
    if (record_count_ == 0) return;  // section 9 stays in force
    bool last_record_matched = false;
    if (auto found = matches_.find(conference_name); found != matches_.end()) {
        for (Match& match : found->second) {
            SetSection(10);
            Tally(match, conference_name, message_count);
            last_record_matched = match.record == record_count_;
        }
    }
    if (first_broken_record_ != 0) {
        SetSection(10);
        throw Error("conference record " + std::to_string(first_broken_record_) +
                    " of MCONF.DAT: its ConferenceName or NetworkName field holds no NUL byte");
    }
    // The scan ends on the last record: 14 or 17 stays in force when it matched.
    if (!last_record_matched) SetSection(10);
}

void ImportTally::WriteTallyFiles() {
    for (TallyFile& file : files_) {
        if (!file.changed) continue;
        platform::File disk = platform::File::Open(file.name, platform::OpenMode::Write,
                                                   "tally file");
        disk.WriteAt(0, file.bytes);
        disk.Close();
        file.changed = false;
    }
}

}  // namespace marfin::tally
