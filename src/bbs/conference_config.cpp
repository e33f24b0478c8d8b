// Loading the conference configuration and building the NetworkTable (section 4).
#include "bbs/conference_config.h"

#include <cstring>
#include <memory>

#include "common/error.h"
#include "common/name_index.h"
#include "common/record_file.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::bbs {

std::string_view ConferenceNetworkName(const ConferenceRecord& record, std::size_t number) {
    if (record.NetworkedFlag == 0) return "Local";
    if (!record.NetworkName) {
        throw Error("conference record " + std::to_string(number) +
                    " of MCONF.DAT: its NetworkName field holds no NUL byte");
    }
    return *record.NetworkName;
}

namespace {

// Decodes whole records onto the end of the configuration's records.
void AddRecords(ConferenceConfiguration& config, std::string_view whole_records) {
    for (std::size_t at = 0; at + kConferenceRecordLength <= whole_records.size();
         at += kConferenceRecordLength) {
        config.records.push_back(
            DecodeConferenceRecord(whole_records.substr(at, kConferenceRecordLength)));
    }
}

// start: the file's first bytes, read as record 1 when it holds no whole record.
void BuildNetworkTable(ConferenceConfiguration& config, std::string_view start) {
    config.ConferenceRecordCount = config.records.size();
    // Record 1 is read whatever the count: an empty file gives a zero record, "Local".
    if (config.records.empty()) {
        config.networks.push_back(
            {std::string(ConferenceNetworkName(ReadConferenceRecord(start, 1), 1)), 1});
        return;
    }
    NameIndex position;  // network name -> its NetworkTable entry
    for (std::size_t r = 1; r <= config.records.size(); ++r) {
        std::string_view name = ConferenceNetworkName(config.records[r - 1], r);
        std::uint32_t at = position.Find(name);
        if (at == NameIndex::kAbsent) {
            at = position.Insert(name, static_cast<std::uint32_t>(config.networks.size()));
            config.networks.push_back({std::string(name), 0});
        }
        ++config.networks[at].ConferenceCount;
    }
}

}  // namespace

ConferenceConfiguration ParseConferenceConfiguration(std::string_view image, std::string path) {
    ConferenceConfiguration config;
    config.path = std::move(path);
    config.records.reserve(RecordCount(image.size(), kConferenceRecordLength));
    AddRecords(config, image);
    BuildNetworkTable(config, image);
    return config;
}

ConferenceConfiguration LoadConferenceConfiguration(const std::string& directory) {
    std::string path = platform::ResolveDosName(directory + "MCONF.DAT");
    // Read in blocks that stay in the cache while their records are decoded, so that a
    // large board's MCONF.DAT of megabytes is never held whole.
    constexpr std::size_t kBlock = 512 * kConferenceRecordLength;
    ConferenceConfiguration config;
    config.path = path;
    std::string start;
    try {
        platform::File file =
            platform::File::Open(path, platform::OpenMode::Read, "conference configuration file");
        config.records.reserve(RecordCount(file.SizeAtOpen(), kConferenceRecordLength));
        auto block = std::make_unique_for_overwrite<char[]>(kBlock);
        std::size_t held = 0;  // bytes of an incomplete record carried to the next block
        for (;;) {
            std::size_t wanted = kBlock - held;
            std::size_t n = file.Read(block.get() + held, wanted);
            held += n;
            std::size_t whole = held - held % kConferenceRecordLength;
            AddRecords(config, std::string_view(block.get(), whole));
            std::memmove(block.get(), block.get() + whole, held - whole);
            held -= whole;
            if (n < wanted) break;  // a regular file reads short only at its end
        }
        start.assign(block.get(), held);
    } catch (const Error& e) {
        throw Error(e.what() +
                    RunParameterNote(1, "conference-configuration directory", directory, true));
    }
    BuildNetworkTable(config, start);
    return config;
}

void CloseConferenceConfiguration(ConferenceConfiguration& config) {
    config.records.clear();
    config.records.shrink_to_fit();
}

}  // namespace marfin::bbs
