// Generating the synthetic BBS.
#include "synthetic_bbs.h"

#include <fstream>
#include <random>
#include <vector>

namespace marfin::bench {

namespace {

std::string NetworkName(int k) {
    if (k == 0) return "Local";
    if (k % 10 == 3) return "LongNetworkName" + std::to_string(k);  // shares its first 8
    return "Net" + std::to_string(k);
}

// A ConferenceRecord of MCONF.DAT: 256 bytes with NetworkedFlag at offset 2 and the
// NUL-ended ConferenceName and NetworkName fields at offsets 20 and 61.
std::string ConferenceRecord(bool networked, const std::string& name, const std::string& network) {
    std::string record(256, '\0');
    record[2] = networked ? 1 : 0;
    name.copy(&record[20], 40);
    network.copy(&record[61], 40);
    return record;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

ExpectedTotals WriteSyntheticBbs(const std::filesystem::path& dir, const BbsShape& shape) {
    std::filesystem::create_directories(dir / "bbs");
    std::filesystem::create_directories(dir / "gen");
    std::mt19937 random(shape.seed);
    static const char* topics[] = {"Chat",
                                   "Programming",
                                   "Sysops",
                                   "For Sale",
                                   "Games",
                                   "Announcements",
                                   "Ham Radio And Electronics",
                                   "News"};

    std::vector<std::string> names;
    std::vector<int> network_of;
    std::string mconf;
    for (int i = 0; i < shape.conferences; ++i) {
        std::string name = "Conf " + std::to_string(i) + " " + topics[random() % 8];
        int k = static_cast<int>(random() % static_cast<unsigned>(shape.networks));
        names.push_back(name);
        network_of.push_back(k);
        mconf += ConferenceRecord(k != 0, name, NetworkName(k));
    }
    Write(dir / "bbs/MCONF.DAT", mconf);
    std::string sysdat(256, '\0');
    sysdat.replace(0, 24, "Synthetic Benchmark BBS ");
    Write(dir / "bbs/SYSDAT1.DAT", sysdat);

    ExpectedTotals expected;
    std::string log = "QWK import\r\nsynthetic\r\n\r\n\r\nConference\r\n----------\r\n";
    log.reserve(static_cast<std::size_t>(shape.lines) * 66 + 100);
    char count_text[8];
    for (long line = 0; line < shape.lines; ++line) {
        auto roll = static_cast<unsigned>(random() % 1000);
        if (shape.each_conference_once) roll = 200;  // one message each
        if (roll < 5) {                              // blank line
            log += "\r\n";
            continue;
        }
        int count = roll < 150 ? 1 : roll < 175 ? 2 : 0;
        if (shape.each_conference_once) count = 1;
        std::string name;
        if (roll >= 990) {
            name = "Unknown Echo " + std::to_string(roll);
        } else {
            int c = shape.each_conference_once
                        ? static_cast<int>(line % shape.conferences)
                        : static_cast<int>(random() % static_cast<unsigned>(shape.conferences));
            name = names[static_cast<std::size_t>(c)];
            expected.per_network[NetworkName(network_of[static_cast<std::size_t>(c)])] += count;
            expected.grand_total += count;
        }
        std::snprintf(count_text, sizeof count_text, "%6d", count);
        log += "   12   03:00   ";
        log += name;
        log.append(41 - name.size(), ' ');
        log += count_text;
        log += "\r\n";
    }
    Write(dir / "bbs/IMPORT.LOG", log);
    Write(dir / "run.cfg", "bbs/\r\nbbs/\r\nbbs/IMPORT.LOG\r\ngen/NEWMAIL\r\n");
    return expected;
}

}  // namespace marfin::bench
