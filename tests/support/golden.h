// Golden files under tests/data: compared byte for byte; MARFIN_UPDATE_GOLDEN=1 in the
// environment rewrites them from the actual output instead.
#pragma once

#include <string>
#include <string_view>

namespace marfin::test {

// Fails the current test with the first differing offset when actual differs.
void ExpectGolden(const std::string& relative_path, std::string_view actual);

std::string SourcePath(const std::string& relative_path);  // in the source tree

}  // namespace marfin::test
