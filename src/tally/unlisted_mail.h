// What the import sees that no box of the reports shows: mail for names that are no
// conference's, mail tallied in a tally file named after no network of the table, and
// names whose conferences in several networks count each line in every such box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marfin::tally {

// A name of the import log that matches no ConferenceName of MCONF.DAT.
struct UnknownName {
    std::string name;
    std::int64_t messages = 0;  // the counts of its detail lines added up
};

// A tally file named after no NetworkTable entry (the empty NetworkName field's ".DAT",
// "LOCAL" beside "Local", ...): no box shows it and no total counts it.
struct UnshownTallyFile {
    std::string file;
    std::vector<std::string> network_names;  // the NetworkName texts that choose it
    std::int64_t messages = 0;               // what this run tallied in it
    std::string records;                     // its tally records as the import left them
};

// A conference name that conferences of several networks with a box share: each of its
// detail lines is counted in every one of those boxes, so the grand total holds its
// messages once per network listed.
struct SharedName {
    std::string name;
    std::vector<std::string> networks;  // NetworkTable names, in table order
    std::int64_t messages = 0;          // the counts of its detail lines, each line once
};

struct UnlistedMail {
    // Unknown names are listed one by one up to this many; the mail of any further ones
    // is only added up, so that a log of endless distinct names holds little.
    static constexpr std::size_t kListedNames = 4096;

    std::int64_t detail_lines = 0;                // detail lines read
    std::int64_t messages = 0;                    // their message counts added up
    std::vector<UnknownName> unknown_names;       // in order of first occurrence in the log
    std::int64_t further_unknown_messages = 0;    // names past the first kListedNames
    std::vector<UnshownTallyFile> unshown_files;  // in order of first occurrence in MCONF.DAT
    std::vector<SharedName> shared_names;         // in order of first occurrence in the log
};

}  // namespace marfin::tally
