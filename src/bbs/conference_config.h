// The conference configuration (MCONF.DAT, one ConferenceRecord per conference) and the
// NetworkTable built from it: the mail networks in order of first occurrence, each with
// the number of conferences it carries; conferences in no network count under "Local".
#pragma once

#include <cstdint>
#include <optional>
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
    std::size_t record_count = 0;           // whole records, kept once records are let go
    std::vector<ConferenceRecord> records;  // records[r - 1] is record r
    NetworkTable networks;
    // The bytes after the last whole record (the file's length modulo 256): no conference
    // is read from them (a file of no whole record lends them to record 1 of the
    // NetworkTable only).
    std::size_t incomplete_record_bytes = 0;
    // The ConferenceName text those bytes hold, when its field lies whole among them: a
    // conference the file was cut short in, whose mail no box shows.
    std::optional<std::string> incomplete_record_name;
};

// "Local" for a conference in no network, otherwise its NetworkName text; throws
// Error when a networked record's NetworkName field holds no NUL. The text lives as long
// as the record.
std::string_view ConferenceNetworkName(const ConferenceRecord& record, std::size_t number);

// The configuration made from MCONF.DAT's bytes, given in pieces of any size as they are
// read: whole records are decoded as they arrive, a record split between two pieces once
// it is complete.
class ConfigurationBuilder {
public:
    // file_length, when known, makes room for the records in one step.
    explicit ConfigurationBuilder(std::string path, std::uint64_t file_length = 0);

    void Add(std::string_view bytes);

    // Builds the NetworkTable; throws Error when a networked record's NetworkName field
    // holds no NUL.
    ConferenceConfiguration Finish() &&;

private:
    ConferenceConfiguration config_;
    char partial_[kConferenceRecordLength];
    std::size_t held_ = 0;  // bytes of an incomplete record in partial_
};

// Reads the conference-configuration directory's MCONF.DAT, read only.
ConferenceConfiguration LoadConferenceConfiguration(const std::string& directory);

// The records are no longer needed once the import log has been read; the NetworkTable
// stays for the sort cycle and the reports.
void CloseConferenceConfiguration(ConferenceConfiguration& config);

}  // namespace marfin::bbs
