// What the history keeps of one complete run: its moment, the import log it read, the
// totals box, every tally record of the run, and the mail that no box showed, as the import
// found it. Names are the BBS's bytes (code page 437), stored as UTF-8 with their trailing
// blanks removed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/unlisted_mail.h"

namespace marfin::history {

// One line of the totals box, or of a network of MCONF.DAT without mail.
struct NetworkTotals {
    std::string name;
    std::int64_t conferences = 0;  // conferences in the network
    std::int64_t receiving = 0;    // conferences receiving mail
    std::int64_t messages = 0;     // messages imported
    std::int64_t entry = 0;        // its entry in MCONF.DAT's network table, from 1 (0: unknown)
};

// A tally record of the run: the conference's number, its 25 characters, the network whose
// box shows it (or the network field of a tally file no box shows) and the record's count,
// whatever it is (0 and negative counts included).
struct ConferenceMessages {
    std::int64_t number = 0;
    std::string name;
    std::string network;
    std::int64_t messages = 0;
};

// A tally file's records as the history keeps them, each under network.
std::vector<ConferenceMessages> ConferencesOf(std::string_view records, const std::string& network);

using LogHash = std::array<unsigned char, 16>;

struct RunRecord {
    std::string stamp;  // when the reports were written, local date and time: "2026-12-23 14:05"
    std::string system_name;
    std::uint64_t log_size = 0;  // the import log: its size and a 128-bit hash of its bytes
    LogHash log_hash{};
    std::uint64_t detail_size = 0;  // its bytes after the six header lines, and their hash
    LogHash detail_hash{};
    std::vector<NetworkTotals> networks;  // the totals box's order, then the networks without
    std::vector<ConferenceMessages> conferences;  // the records of the boxes' tally files
    // The mail no box showed, by cause: names of the import log that are no conference's;
    // tally files of network fields no box shows (".DAT" for an empty field, "LOCAL.DAT"
    // beside a network Local), with their records; names that conferences of several
    // networks share, counted in each of their boxes.
    std::vector<tally::UnknownName> unknown_names;
    std::vector<tally::UnshownTallyFile> unshown_files;
    std::vector<tally::SharedName> shared_names;
};

}  // namespace marfin::history
