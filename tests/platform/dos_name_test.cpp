// DOS name lookup: backslashes separate directories, letter case never keeps a file
// from being found, and a missing component keeps the name as written.
#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace marfin::platform {
namespace {

using test::ScratchDirectory;
using test::WriteBytes;

TEST(ResolveDosName, MatchesEachComponentIgnoringCase) {
    ScratchDirectory dir;
    WriteBytes("Bbs/Conf/MConf.dat", "");
    WriteBytes("bbs2/x", "");
    WriteBytes("tally.cfg", "");
    struct Case {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"TALLY.CFG", "tally.cfg"},
        {"tally.cfg", "tally.cfg"},
        {"BBS\\CONF\\MCONF.DAT", "Bbs/Conf/MConf.dat"},
        {"bbs/conf/mconf.dat", "Bbs/Conf/MConf.dat"},
        {"BBS\\CONF\\", "Bbs/Conf/"},
        {"BBS\\NEW\\FILE.BBS", "Bbs/NEW/FILE.BBS"},     // missing: kept as written
        {"BBS\\CONF\\NEWMAIL.BBS", "Bbs/Conf/NEWMAIL.BBS"},  // created as written
        {".\\BBS2\\X", "./bbs2/x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveDosName(c.name), c.resolved) << c.name;
}

TEST(ResolveDosName, PrefersTheExactNameThenTheFirstInByteOrder) {
    ScratchDirectory dir;
    WriteBytes("report.bbs", "");
    WriteBytes("Report.bbs", "");
    WriteBytes("REPORT.BBS", "");
    EXPECT_EQ(ResolveDosName("Report.bbs"), "Report.bbs");
    EXPECT_EQ(ResolveDosName("rEPORT.BBS"), "REPORT.BBS");
}

TEST(ResolveDosName, KeepsAbsolutePaths) {
    ScratchDirectory dir;
    WriteBytes("Sys/SYSDAT1.DAT", "");
    std::string base = dir.Path().string();
    EXPECT_EQ(ResolveDosName(base + "\\SYS\\sysdat1.dat"), base + "/Sys/SYSDAT1.DAT");
}

}  // namespace
}  // namespace marfin::platform
