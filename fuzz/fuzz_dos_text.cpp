// The DOS text reader on arbitrary bytes, at any block size, against the rules written
// out plainly: the text ends at the first Ctrl-Z, NULs are dropped, a CR ends a line
// unless it follows a text LF, and an LF right after a line-ending CR belongs to it.
#include <string>
#include <vector>

#include "common/dos_text.h"
#include "harness.h"

namespace {

std::vector<std::string> RulesSay(const std::string& bytes, std::size_t keep) {
    std::string text;
    for (char c : bytes.substr(0, bytes.find('\x1a'))) {
        if (c != '\0') text += c;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.size();) {
        std::string line;
        bool ended = false;
        while (i < text.size() && !ended) {
            char c = text[i++];
            ended = c == '\r' && (line.empty() || line.back() != '\n');
            if (!ended) line += c;
        }
        if (ended && i < text.size() && text[i] == '\n') ++i;
        lines.push_back(line.substr(0, keep));
    }
    return lines;
}

std::vector<std::string> ReaderSays(const std::string& bytes, std::size_t block, std::size_t keep) {
    marfin::MemorySource source(bytes);
    marfin::DosTextReader reader(source, block);
    std::vector<std::string> lines;
    for (std::string_view line; reader.NextLine(line, keep);) lines.emplace_back(line);
    std::string_view after;
    marfin::fuzz::Check(!reader.NextLine(after, keep), "the end stays the end");
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t block = 1 + data[0] % 64;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t keep : {std::size_t{40}, marfin::DosTextReader::kWholeLine}) {
        std::vector<std::string> expected = RulesSay(bytes, keep);
        marfin::fuzz::Check(ReaderSays(bytes, block, keep) == expected,
                            "the lines follow the rules in small blocks");
        marfin::fuzz::Check(ReaderSays(bytes, 1 << 16, keep) == expected,
                            "the lines follow the rules in whole blocks");
        for (const std::string& line : expected) {
            marfin::fuzz::Check(line.size() <= keep, "a line keeps at most what was asked");
        }
    }
    return 0;
}
