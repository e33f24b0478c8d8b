// Generating the synthetic BBS.
#include "synthetic_bbs.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace marfin::bench {

namespace {

// Everything here is drawn from one seeded generator: first two numbers for each conference, then
// the numbers for each log line, so a change in the order or number of draws changes the files a
// seed gives. WriteSyntheticBbs adds each count to the expected totals as it writes the line,
// without reading the log back. SyntheticConferences starts a generator from the same seed and
// stops after the conferences, and so returns the list that WriteSyntheticBbs put in MCONF.DAT.
std::string NetworkName(int k) {
    if (k == 0) return "Local";
    if (k % 10 == 3) return "LongNetworkName" + std::to_string(k);  // shares its first 8
    return "Net" + std::to_string(k);
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps each CR LF and record byte as built; trunc replaces what an earlier run
    // left.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The conferences, drawn from random as the first of the generator's numbers.
std::vector<test::Conference> Conferences(const BbsShape& shape, std::mt19937& random) {
    static const char* topics[] = {"Chat",
                                   "Programming",
                                   "Sysops",
                                   "For Sale",
                                   "Games",
                                   "Announcements",
                                   "Ham Radio And Electronics",
                                   "News"};
    std::vector<test::Conference> conferences;
    for (int i = 0; i < shape.conferences; ++i) {
        // The index makes each name unique, so a log line points to one conference and its count
        // to one network.
        std::string name = "Conf " + std::to_string(i) + " " + topics[random() % 8];
        int k = static_cast<int>(random() % static_cast<unsigned>(shape.networks));
        conferences.push_back({name, NetworkName(k), k != 0});
    }
    return conferences;
}

}  // namespace

std::vector<test::Conference> SyntheticConferences(const BbsShape& shape) {
    std::mt19937 random(shape.seed);
    return Conferences(shape, random);
}

ExpectedTotals WriteSyntheticBbs(const std::filesystem::path& dir, const BbsShape& shape) {
    std::filesystem::create_directories(dir / "bbs");
    std::filesystem::create_directories(dir / "gen");
    std::mt19937 random(shape.seed);
    std::vector<test::Conference> conferences = Conferences(shape, random);
    Write(dir / "bbs/MCONF.DAT", test::ConferenceFile(conferences));
    Write(dir / "bbs/SYSDAT1.DAT", test::SystemFile("Synthetic Benchmark BBS "));

    ExpectedTotals expected;
    std::string log = "QWK import\r\nsynthetic\r\n\r\n\r\nConference\r\n----------\r\n";
    // A detail line takes 65 bytes (16 before the name, 41 for the name, 6 for the count, CR LF),
    // so the log is built without reallocation.
    log.reserve(static_cast<std::size_t>(shape.lines) * 66 + 100);
    char count_text[8];
    for (long line = 0; line < shape.lines; ++line) {
        auto roll = static_cast<unsigned>(random() % 1000);
        // 200 passes both the blank-line and the unknown-name tests; the count it would give is 0,
        // hence the override below.
        if (shape.each_conference_once) roll = 200;  // one message each
        if (roll < 5) {                              // blank line
            log += "\r\n";
            continue;
        }
        // Of 1000 rolls, 5 to 149 give one message and 150 to 174 give two; the rest give none, so
        // most lines carry a zero count.
        int count = roll < 150 ? 1 : roll < 175 ? 2 : 0;
        if (shape.each_conference_once) count = 1;
        std::string name;
        // Rolls this high have a count of 0, so unknown names add nothing that the expected totals
        // would miss.
        if (roll >= 990) {
            name = "Unknown Echo " + std::to_string(roll);
        } else {
            int c = shape.each_conference_once
                        ? static_cast<int>(line % shape.conferences)
                        : static_cast<int>(random() % static_cast<unsigned>(shape.conferences));
            const test::Conference& conference = conferences[static_cast<std::size_t>(c)];
            name = conference.name;
            // A zero count still creates the network's entry, so a network that was named without
            // mail is expected with 0.
            expected.per_network[conference.network] += count;
            expected.grand_total += count;
        }
        std::snprintf(count_text, sizeof count_text, "%6d", count);
        log += "   12   03:00   ";
        log += name;
        // The name must not exceed 41 characters, or the unsigned difference wraps; the longest at
        // 9999 conferences has 35.
        log.append(41 - name.size(), ' ');
        log += count_text;
        log += "\r\n";
    }
    Write(dir / "bbs/IMPORT.LOG", log);
    Write(dir / "run.cfg",
          test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    return expected;
}

}  // namespace marfin::bench
