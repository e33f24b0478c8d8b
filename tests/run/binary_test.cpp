// What the programs carry: SQLite as shipped, opened through its own file layer (the fault
// layer over it is the test program's, registered there), and loaded only when a history
// is opened, so that no run without one loads it.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace marfin {
namespace {

TEST(Binary, CarriesNoSqliteFileLayerOfItsOwnAndLoadsSqliteOnlyForAHistory) {
    for (const char* program : {MARFIN_BINARY, MARFIN_VIEW_BINARY}) {
        SCOPED_TRACE(program);
        test::ProcessResult symbols = test::RunProgram("nm", {"-C", program}, ".");
        ASSERT_EQ(symbols.status, 0) << symbols.err;
        ASSERT_NE(symbols.out.find("marfin::history::Sqlite()"), std::string::npos)
            << "no symbols read";
        for (const char* part : {"sqlite3_vfs", "Vfs", "vfs_register", "FaultLayer", "SeamFile"}) {
            EXPECT_EQ(symbols.out.find(part), std::string::npos) << part;
        }
        test::ProcessResult needed =
            test::RunProgram("nm", {"-D", "--undefined-only", program}, ".");
        ASSERT_EQ(needed.status, 0) << needed.err;
        EXPECT_EQ(needed.out.find("sqlite3_"), std::string::npos) << needed.out;
    }
}

}  // namespace
}  // namespace marfin
