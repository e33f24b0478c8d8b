// The tally file naming rule.
#include "tally/tally_names.h"

#include <unordered_set>

#include "common/bytes.h"
#include "common/error.h"

namespace marfin::tally {

std::string PlainBaseName(std::string_view network_name) {
    std::string base(network_name.substr(0, 8));
    for (char& c : base) {
        if (c == '/' || c == '\\' || c == ':') c = '_';
    }
    return base;
}

std::string TallyFileName(std::string_view base_name) { return std::string(base_name) + ".DAT"; }
std::string WorkFileName(std::string_view base_name) { return std::string(base_name) + ".BAK"; }

TallyNames::TallyNames(const std::vector<std::string>& names_in_order) { Assign(names_in_order); }

TallyNames::TallyNames(const bbs::ConferenceConfiguration& config) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::string& name) {
        if (seen.insert(name).second) names.push_back(name);
    };
    std::size_t next_entry = 0;
    // Table names in table order, interleaved with the records' NetworkName texts in
    // record order, give each name its first occurrence.
    for (std::size_t r = 1; r <= config.record_count; ++r) {
        const bbs::ConferenceRecord& record = config.records[r - 1];
        std::string_view table_name = bbs::ConferenceNetworkName(record, r);
        if (next_entry < config.networks.size() && config.networks[next_entry].Name == table_name) {
            add(config.networks[next_entry].Name);
            ++next_entry;
        }
        if (record.NetworkName) add(*record.NetworkName);
    }
    for (; next_entry < config.networks.size(); ++next_entry) add(config.networks[next_entry].Name);
    Assign(names);
}

void TallyNames::Assign(const std::vector<std::string>& names_in_order) {
    std::unordered_set<std::string> taken;  // folded base names in use or reserved
    for (const std::string& name : names_in_order) taken.insert(AsciiUpper(PlainBaseName(name)));
    std::unordered_map<std::string, bool> plain_given;  // folded plain base -> given out
    // The "~n" names made from one folded 6-character start depend on nothing else, and
    // every one below the next number to try is taken: the search goes on from there,
    // so many names sharing their first characters cost linear time.
    std::unordered_map<std::string, int> next_number;
    for (const std::string& name : names_in_order) {
        if (base_.count(name)) continue;
        order_.push_back(name);
        std::string plain = PlainBaseName(name);
        bool& given = plain_given[AsciiUpper(plain)];
        if (!given) {
            given = true;
            base_[name] = plain;
            continue;
        }
        int& n = next_number.try_emplace(AsciiUpper(plain.substr(0, 6)), 1).first->second;
        for (;; ++n) {
            std::string suffix = "~" + std::to_string(n);
            std::string candidate = plain.substr(0, 8 - suffix.size()) + suffix;
            if (taken.insert(AsciiUpper(candidate)).second) {
                base_[name] = candidate;
                ++n;
                break;
            }
        }
    }
}

const std::string& TallyNames::BaseName(std::string_view network_name) const {
    auto it = base_.find(std::string(network_name));
    if (it == base_.end())
        throw Error("no tally file for network '" + Printable(network_name) + "'");
    return it->second;
}

std::vector<std::string> TallyNames::AllTallyFileNames() const {
    std::vector<std::string> files;
    for (const std::string& name : order_) files.push_back(TallyFileName(base_.at(name)));
    return files;
}

}  // namespace marfin::tally
