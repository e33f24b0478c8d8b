// Loading the conference configuration and building the NetworkTable (section 4).
#include "bbs/conference_config.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/error.h"
#include "common/name_index.h"
#include "common/record_file.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::bbs {

// The flag is tested first, so a NetworkName without a NUL is an error only in a networked record.
std::string_view ConferenceNetworkName(const ConferenceRecord& record, std::size_t number) {
    if (record.NetworkedFlag == 0) return "Local";
    if (!record.NetworkName) {
        throw Error("conference record " + std::to_string(number) +
                    " of MCONF.DAT: its NetworkName field holds no NUL byte");
    }
    return *record.NetworkName;
}

ConfigurationBuilder::ConfigurationBuilder(std::string path, std::uint64_t file_length) {
    config_.path = std::move(path);
    config_.records.reserve(RecordCount(file_length, kConferenceRecordLength));
}

// Tops up a held partial record first, then decodes whole records straight from the piece and
// holds the rest. With 256-byte records, two pieces of 300 bytes go so: the first gives one record
// and holds 44 bytes, the second completes the next with 212 and holds 88.
void ConfigurationBuilder::Add(std::string_view bytes) {
    if (held_ > 0) {
        std::size_t n = std::min(bytes.size(), kConferenceRecordLength - held_);
        bytes.copy(partial_ + held_, n);
        held_ += n;
        bytes.remove_prefix(n);
        // The piece is used up here; going on would reach the last copy, which resets held_ and
        // would lose the bytes gathered so far.
        if (held_ < kConferenceRecordLength) return;
        config_.records.push_back(
            DecodeConferenceRecord(std::string_view(partial_, kConferenceRecordLength)));
        held_ = 0;
    }
    for (; bytes.size() >= kConferenceRecordLength; bytes.remove_prefix(kConferenceRecordLength))
        config_.records.push_back(DecodeConferenceRecord(bytes.substr(0, kConferenceRecordLength)));
    // Fewer bytes than one record remain, so they fit partial_; a piece ending on a record
    // boundary sets held_ to 0.
    held_ = bytes.copy(partial_, bytes.size());
}

// Moves the configuration out, so the builder is spent after this call.
ConferenceConfiguration ConfigurationBuilder::Finish() && {
    ConferenceConfiguration& config = config_;
    config.record_count = config.records.size();
    config.incomplete_record_bytes = held_;
    if (config.record_count > 0) {
        config.incomplete_record_name =
            ConferenceNameOfPartialRecord(std::string_view(partial_, held_));
    }
    // Record 1 is read whatever the count: an empty file gives a zero record, "Local".
    if (config.records.empty()) {
        ConferenceRecord first = DecodeConferenceRecord(
            RecordAt(std::string_view(partial_, held_), 1, kConferenceRecordLength));
        // Here the table has one network of one conference while record_count stays 0 and records
        // stays empty.
        config.networks.push_back(
            {.Name = std::string(ConferenceNetworkName(first, 1)), .ConferenceCount = 1});
        return std::move(config);
    }
    NameIndex position;  // network name -> its NetworkTable entry
    // Networks named Local, A, Local, B in record order give the entries Local 2, A 1, B 1.
    for (std::size_t r = 1; r <= config.records.size(); ++r) {
        std::string_view name = ConferenceNetworkName(config.records[r - 1], r);
        std::uint32_t at = position.Find(name);
        if (at == NameIndex::kAbsent) {
            // The new index is the table's size before the push_back, so the insert has to come
            // first.
            at = position.Insert(name, static_cast<std::uint32_t>(config.networks.size()));
            config.networks.push_back({.Name = std::string(name)});
        }
        ++config.networks[at].ConferenceCount;
    }
    return std::move(config);
}

ConferenceConfiguration LoadConferenceConfiguration(const std::string& directory) {
    // The directory is joined to the file name as it stands, so it must bring its own separator.
    std::string path = platform::ResolveDosName(directory + "MCONF.DAT");
    // Read in blocks that stay in the cache while their records are decoded, so that a
    // large board's MCONF.DAT of megabytes is never held whole.
    constexpr std::size_t kBlock = 512 * kConferenceRecordLength;
    // Declared outside the try because the builder needs the opened file's size, while Finish runs
    // after the try so that its errors don't get the run-parameter note.
    std::optional<ConfigurationBuilder> builder;
    try {
        platform::File file =
            platform::File::Open(path, platform::OpenMode::Read, "conference configuration file");
        builder.emplace(path, file.SizeAtOpen());
        auto block = std::make_unique_for_overwrite<char[]>(kBlock);
        for (;;) {
            std::size_t n = file.Read(block.get(), kBlock);
            builder->Add(std::string_view(block.get(), n));
            // A file of an exact multiple of kBlock takes one more read of 0 bytes, and adding an
            // empty piece changes nothing.
            if (n < kBlock) break;  // a regular file reads short only at its end
        }
    } catch (const Error& e) {
        throw Error(e.what() +
                    RunParameterNote(1, "conference-configuration directory", directory, true));
    }
    return std::move(*builder).Finish();
}

// clear alone would keep the vector's capacity. record_count and the networks' names are separate
// copies and stay valid, but views from ConferenceNetworkName into these records do not.
void CloseConferenceConfiguration(ConferenceConfiguration& config) {
    config.records.clear();
    config.records.shrink_to_fit();
}

}  // namespace marfin::bbs
