// Golden file comparison.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/files.h"

namespace marfin::test {

// Checks output against files kept in the source tree, either a whole file or the part between two
// marker lines. SourcePath turns relative names into full ones, and Updating decides whether a
// check compares or rewrites. Mismatches are reported through FirstDifference, so a failure shows
// one spot and not both texts.
std::string SourcePath(const std::string& relative_path) {
    return std::string(MARFIN_SOURCE_DIR) + "/" + relative_path;
}

namespace {
bool Updating() {
    const char* update = std::getenv("MARFIN_UPDATE_GOLDEN");
    // Only the first character counts: "1" and "10" switch updating on, while unset, empty and "0"
    // leave it off.
    return update && *update == '1';
}
}  // namespace

void ExpectGeneratedPart(const std::string& relative_path, std::string_view begin,
                         std::string_view end, std::string_view generated) {
    std::string path = SourcePath(relative_path);
    std::string text = ReadBytes(path);
    // Both searches take the first occurrence in the file, so each marker text must not appear
    // earlier than its own line.
    std::size_t from = text.find(begin), to = text.find(end);
    ASSERT_NE(from, std::string::npos) << relative_path << " lacks the line '" << begin << "'";
    ASSERT_NE(to, std::string::npos) << relative_path << " lacks the line '" << end << "'";
    // The bounds move to whole lines: in "a\nB\nx\nE\n" with markers B and E, from goes from 2 to
    // 4 and to stays 6, leaving "x\n". The generated text therefore needs its own final newline.
    from = text.find('\n', from) + 1;
    to = text.rfind('\n', to) + 1;
    ASSERT_LE(from, to) << relative_path << ": '" << end << "' comes before '" << begin << "'";
    if (Updating()) {
        WriteBytes(path, text.substr(0, from) + std::string(generated) + text.substr(to));
        return;
    }
    std::string_view part = std::string_view(text).substr(from, to - from);
    EXPECT_TRUE(part == generated)
        << relative_path << " differs from what its data make (run with MARFIN_UPDATE_GOLDEN=1): "
        << FirstDifference(generated, part);
}

std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(report.substr(start, end - start));
    }
    // For "a\r\nb" start is 3 and the size 4, so the test fails and "b" is not returned. An empty
    // report passes with no lines.
    EXPECT_EQ(start, report.size()) << "the report must end with CR LF";
    return lines;
}

void ExpectGolden(const std::string& relative_path, std::string_view actual) {
    std::string path = SourcePath("tests/data/" + relative_path);
    if (Updating()) {
        WriteBytes(path, actual);
        return;
    }
    ASSERT_TRUE(Exists(path)) << "no golden file " << path << " (run with MARFIN_UPDATE_GOLDEN=1)";
    std::string expected = ReadBytes(path);
    EXPECT_TRUE(expected == actual) << relative_path << ": " << FirstDifference(expected, actual);
}

}  // namespace marfin::test
