// Loading the conference configuration and building the NetworkTable (section 4).
#include "bbs/conference_config.h"

#include <memory>
#include <unordered_map>

#include "common/error.h"
#include "common/record_file.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::bbs {

std::string ConferenceNetworkName(const ConferenceRecord& record, std::size_t number) {
    if (record.NetworkedFlag == 0) return "Local";
    if (!record.NetworkName) {
        throw Error("conference record " + std::to_string(number) +
                    " of MCONF.DAT: its NetworkName field holds no NUL byte");
    }
    return *record.NetworkName;
}

ConferenceConfiguration ParseConferenceConfiguration(std::string_view image, std::string path) {
    ConferenceConfiguration config;
    config.path = std::move(path);
    config.ConferenceRecordCount = RecordCount(image.size(), kConferenceRecordLength);
    config.records.reserve(config.ConferenceRecordCount);
    for (std::size_t r = 1; r <= config.ConferenceRecordCount; ++r) {
        config.records.push_back(DecodeConferenceRecord(
            image.substr((r - 1) * kConferenceRecordLength, kConferenceRecordLength)));
    }
    // Record 1 is read whatever the count: an empty file gives a zero record, "Local".
    if (config.records.empty()) {
        config.networks.push_back(
            {ConferenceNetworkName(ReadConferenceRecord(image, 1), 1), 1, 0, 0});
        return config;
    }
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t r = 1; r <= config.records.size(); ++r) {
        std::string name = ConferenceNetworkName(config.records[r - 1], r);
        auto [at, added] = position.try_emplace(name, config.networks.size());
        if (added) config.networks.push_back({name, 0, 0, 0});
        ++config.networks[at->second].ConferenceCount;
    }
    return config;
}

ConferenceConfiguration LoadConferenceConfiguration(const std::string& directory) {
    std::string path = platform::ResolveDosName(directory + "MCONF.DAT");
    // One read of the whole file into a buffer that is not cleared first: MCONF.DAT of
    // a large board is megabytes, and the records are decoded straight from it.
    std::unique_ptr<char[]> buffer;
    std::string rest;  // what a file that grew since it was opened holds beyond that
    std::size_t length = 0;
    try {
        platform::File file =
            platform::File::Open(path, platform::OpenMode::Read, "conference configuration file");
        std::size_t wanted = static_cast<std::size_t>(file.SizeAtOpen()) + 1;
        buffer = std::make_unique_for_overwrite<char[]>(wanted);
        length = file.Read(buffer.get(), wanted);
        if (length == wanted) rest = file.ReadToEnd();
    } catch (const Error& e) {
        throw Error(e.what() +
                    RunParameterNote(1, "conference-configuration directory", directory, true));
    }
    std::string_view image(buffer.get(), length);
    if (!rest.empty()) return ParseConferenceConfiguration(std::string(image) + rest, path);
    return ParseConferenceConfiguration(image, path);
}

void CloseConferenceConfiguration(ConferenceConfiguration& config) {
    config.records.clear();
    config.records.shrink_to_fit();
}

}  // namespace marfin::bbs
