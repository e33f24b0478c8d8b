// A large synthetic BBS for the benchmark, deterministic from a seed: a conference
// configuration spread over many networks, a system record and a long import log, with
// the generator's own tally of what the reports must show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace marfin::bench {

struct BbsShape {
    int conferences = 9999;
    int networks = 100;
    long lines = 500000;
    std::uint32_t seed = 1;
    bool each_conference_once = false;  // line i names conference i, and no line is blank
};

struct ExpectedTotals {
    std::map<std::string, std::int64_t> per_network;  // by NetworkTable name
    std::int64_t grand_total = 0;
};

// The conferences of a BBS of that shape, in the order of its MCONF.DAT; a conference in no
// network has "Local" in its NetworkName field, so that network is its NetworkTable name.
std::vector<test::Conference> SyntheticConferences(const BbsShape& shape);

// Writes bbs/MCONF.DAT, bbs/SYSDAT1.DAT, bbs/IMPORT.LOG, gen/ and run.cfg under dir.
ExpectedTotals WriteSyntheticBbs(const std::filesystem::path& dir, const BbsShape& shape);

}  // namespace marfin::bench
