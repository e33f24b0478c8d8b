// Golden file comparison.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/files.h"

namespace marfin::test {

std::string SourcePath(const std::string& relative_path) {
    return std::string(MARFIN_SOURCE_DIR) + "/" + relative_path;
}

void ExpectGolden(const std::string& relative_path, std::string_view actual) {
    std::string path = SourcePath("tests/data/" + relative_path);
    if (const char* update = std::getenv("MARFIN_UPDATE_GOLDEN"); update && *update == '1') {
        WriteBytes(path, actual);
        return;
    }
    ASSERT_TRUE(Exists(path)) << "no golden file " << path << " (run with MARFIN_UPDATE_GOLDEN=1)";
    std::string expected = ReadBytes(path);
    EXPECT_TRUE(expected == actual) << relative_path << ": " << FirstDifference(expected, actual);
}

}  // namespace marfin::test
