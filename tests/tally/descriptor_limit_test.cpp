// A board of a hundred networks under a limit of 32 open files: the import keeps only a
// few tally files open at once, so a whole run completes with every network reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "synthetic_bbs.h"

namespace marfin {
namespace {

TEST(DescriptorLimit, AHundredNetworksRunWithThirtyTwoOpenFiles) {
    test::ScratchDirectory dir;
    bench::BbsShape shape;
    shape.conferences = 1000;
    shape.lines = 1000;
    shape.each_conference_once = true;  // every network gets a tally file
    bench::ExpectedTotals expected = bench::WriteSyntheticBbs(dir.Path(), shape);
    ASSERT_EQ(expected.per_network.size(), 100u);
    // The shell sets the soft and the hard limit, so the run cannot raise it.
    test::ProcessResult r = test::RunProgram(
        "sh", {"-c", "ulimit -n 32 && exec \"$0\" run.cfg", MARFIN_BINARY}, dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::size_t tally_files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        tally_files += e.path().extension() == ".DAT";
    EXPECT_EQ(tally_files, 100u);
    std::string report = test::ReadBytes("gen/NEWMAIL.BBS");
    std::size_t at = report.find("Total messages imported:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::atoll(report.c_str() + at + 24), expected.grand_total);
}

}  // namespace
}  // namespace marfin
