// Which tally file holds which network. A network's tally base name is its name cut to
// 8 characters, with '/', '\' and ':' replaced by '_', so a tally file is always a plain
// file in the current directory. Distinct names never share a file: where the base
// names of several names agree but for letter case, the name met first in MCONF.DAT
// keeps it and each later one gets the first 6 characters (fewer for a longer number)
// and "~1", "~2", ... taking the first that no other name's base name or file uses.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bbs/conference_config.h"

namespace marfin::tally {

// The base name of one name before any clash is resolved.
std::string PlainBaseName(std::string_view network_name);

std::string TallyFileName(std::string_view base_name);  // base + ".DAT"
std::string WorkFileName(std::string_view base_name);   // base + ".BAK"

class TallyNames {
public:
    // Every name that can choose a tally file: the NetworkTable's names and the
    // NetworkName text of every configuration record, in order of first occurrence.
    explicit TallyNames(const bbs::ConferenceConfiguration& config);
    explicit TallyNames(const std::vector<std::string>& names_in_order);

    // The base name of a name given at construction.
    const std::string& BaseName(std::string_view network_name) const;

    // Every name given at construction, once each, in order of first occurrence.
    const std::vector<std::string>& Names() const { return order_; }

    // The tally files of every name, in order of first occurrence.
    std::vector<std::string> AllTallyFileNames() const;

private:
    void Assign(const std::vector<std::string>& names_in_order);

    std::vector<std::string> order_;
    std::unordered_map<std::string, std::string> base_;
};

}  // namespace marfin::tally
