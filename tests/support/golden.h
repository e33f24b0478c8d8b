// Golden files under tests/data: compared byte for byte; MARFIN_UPDATE_GOLDEN=1 in the
// environment rewrites them from the actual output instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marfin::test {

// Fails the current test with the first differing offset when actual differs.
void ExpectGolden(const std::string& relative_path, std::string_view actual);

std::string SourcePath(const std::string& relative_path);  // in the source tree

// A report's lines without their CR LF; a failure of the test when the last line has none.
std::vector<std::string> ReportLines(const std::string& report);

// A part of a source file that is made from data (the manual's section list, say): the
// lines between the line holding begin and the line holding end must be generated, byte
// for byte. MARFIN_UPDATE_GOLDEN=1 writes generated in their place instead.
void ExpectGeneratedPart(const std::string& relative_path, std::string_view begin,
                         std::string_view end, std::string_view generated);

}  // namespace marfin::test
