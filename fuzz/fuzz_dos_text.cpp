// The DOS text reader on arbitrary bytes: whole lines, views and the quick way through
// plain blocks agree, at any block size.
#include <string>
#include <vector>

#include "common/dos_text.h"
#include "common/error.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t block = 1 + data[0] % 64;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines[3];
    for (int view = 0; view < 3; ++view) {
        marfin::MemorySource source(bytes);
        marfin::DosTextReader reader(source, block);
        std::string_view plain;
        for (;;) {
            if (view == 2 && reader.NextPlainLine(plain, 40)) {
                lines[2].emplace_back(plain);
                continue;
            }
            if (reader.AtEnd()) break;
            if (view)
                lines[view].emplace_back(reader.ReadLineView(40));
            else
                reader.ReadLine(lines[0].emplace_back(), 40);
        }
        bool threw = false;
        try {
            reader.ReadLine(lines[view].emplace_back());
        } catch (const marfin::Error&) {
            threw = true;
        }
        marfin::fuzz::Check(threw, "reading at the end is an error");
    }
    marfin::fuzz::Check(lines[0] == lines[1], "ReadLine and ReadLineView agree");
    marfin::fuzz::Check(lines[0] == lines[2], "ReadLine and the plain-block lines agree");
    for (const std::string& line : lines[0]) {
        marfin::fuzz::Check(line.size() <= 40, "a line keeps at most what was asked");
        marfin::fuzz::Check(line.find('\0') == std::string::npos, "NULs are dropped");
        marfin::fuzz::Check(line.find('\x1a') == std::string::npos, "Ctrl-Z ends the file");
    }
    return 0;
}
