// What the history keeps of one complete run: its moment, the import log it read, the
// totals box, the conferences that received mail, and the mail that no box showed. Names
// are the BBS's bytes (code page 437); their trailing blanks are removed when recorded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace marfin::history {

// One line of the totals box.
struct NetworkTotals {
    std::string name;
    std::int64_t conferences = 0;  // conferences in the network
    std::int64_t receiving = 0;    // conferences receiving mail
    std::int64_t messages = 0;     // messages imported
};

// A conference that received mail: its tally record and the network whose box shows it.
struct ConferenceMessages {
    std::int64_t number = 0;
    std::string name;  // the tally record's 25 characters
    std::string network;
    std::int64_t messages = 0;  // a conference with 0 is not recorded
};

// Mail that no box showed, by cause: an import log name that matches no conference;
struct UnknownName {
    std::string name;
    std::int64_t messages = 0;
};

// a tally file of a network field no box shows (".DAT" for an empty field, "LOCAL.DAT"
// beside a network Local), with the field texts tallied in it;
struct UnshownTally {
    std::string file;
    std::vector<std::string> fields;
    std::int64_t messages = 0;
};

// a name that conferences of several networks share, with the messages counted in each.
struct NetworkMessages {
    std::string network;
    std::int64_t messages = 0;
};
struct SharedName {
    std::string name;
    std::vector<NetworkMessages> networks;
};

using LogHash = std::array<unsigned char, 16>;

struct RunRecord {
    std::string stamp;  // the reports' date line as local date and time: "2026-12-23 14:05"
    std::string system_name;
    std::uint64_t log_size = 0;  // the import log: its size and a 128-bit hash of its bytes
    LogHash log_hash{};
    std::vector<NetworkTotals> networks;  // in the totals box's order
    std::vector<ConferenceMessages> conferences;
    std::vector<UnknownName> unknown_names;
    std::vector<UnshownTally> unshown_tallies;
    std::vector<SharedName> shared_names;
};

}  // namespace marfin::history
