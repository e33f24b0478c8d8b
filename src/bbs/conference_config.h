// The conference configuration (MCONF.DAT, one ConferenceRecord per conference) and the
// NetworkTable built from it: the mail networks in order of first occurrence, each with
// the number of conferences it carries; conferences in no network count under "Local".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/conference_record.h"

namespace marfin::bbs {

struct NetworkEntry {
    std::string Name;
    std::int64_t ConferenceCount = 0;
};

// Entries in order of first occurrence; NetworkCount is its size. It grows as needed.
using NetworkTable = std::vector<NetworkEntry>;

struct ConferenceConfiguration {
    std::string path;
    std::size_t ConferenceRecordCount = 0;
    std::vector<ConferenceRecord> records;  // records[r - 1] is record r
    NetworkTable networks;
};

// "Local" for a conference in no network, otherwise its NetworkName text; throws
// Error when a networked record's NetworkName field holds no NUL. The text lives as long
// as the record.
std::string_view ConferenceNetworkName(const ConferenceRecord& record, std::size_t number);

// Decodes a configuration file image and builds the NetworkTable.
ConferenceConfiguration ParseConferenceConfiguration(std::string_view image, std::string path);

// Reads the conference-configuration directory's MCONF.DAT, read only.
ConferenceConfiguration LoadConferenceConfiguration(const std::string& directory);

// The records are no longer needed once the import log has been read; the NetworkTable
// stays for the sort cycle and the reports.
void CloseConferenceConfiguration(ConferenceConfiguration& config);

}  // namespace marfin::bbs
