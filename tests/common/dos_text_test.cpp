// The DOS text reader, run over every case with block sizes that put line ends, NULs
// and Ctrl-Z on every possible block boundary.
#include "common/dos_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"

namespace marfin {
namespace {

// Reads every line, with ReadLine, with ReadLineView, or through plain blocks where it
// can (ReadLineView elsewhere), which must all agree.
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t block,
                                 std::size_t keep = DosTextReader::kWholeLine) {
    std::vector<std::string> lines[3];
    for (int view = 0; view < 3; ++view) {
        MemorySource source(bytes);
        DosTextReader reader(source, block);
        std::string_view plain;
        for (;;) {
            if (view == 2 && reader.NextPlainLine(plain, keep)) {
                lines[view].emplace_back(plain);
                continue;
            }
            if (reader.AtEnd()) break;
            if (view)
                lines[view].emplace_back(reader.ReadLineView(keep));
            else
                reader.ReadLine(lines[view].emplace_back(), keep);
        }
    }
    EXPECT_EQ(lines[0], lines[1]) << "ReadLine and ReadLineView differ, block " << block;
    EXPECT_EQ(lines[0], lines[2]) << "ReadLine and the plain-block lines differ, block " << block;
    return lines[0];
}

TEST(DosTextReader, SplitsLinesAsDosDoes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone ends a line", "a\rb\r", {"a", "b"}},
        {"last line without CR", "a\r\nb", {"a", "b"}},
        {"empty file", "", {}},
        {"lone LF is text", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"CR after a text LF is text", "a\n\rb\r\n", {"a\n\rb"}},
        {"LF CR LF after text", "x\n\r\ny\r", {"x\n\r\ny"}},
        {"CR CR LF gives an empty line", "a\r\r\nb\r\n", {"a", "", "b"}},
        {"blank lines", "\r\n\r\n", {"", ""}},
        {"NULs dropped", std::string("a\0b\r\n\0\0", 8), {"ab"}},
        {"NUL between CR and LF", std::string("a\r\0\nb\r\n", 7), {"a", "b"}},
        {"NUL between LF and CR", std::string("a\n\0\rb\r\n", 7), {"a\n\rb"}},
        {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        {"Ctrl-Z at the start",
         "\x1a"
         "a\r\n",
         {}},
        {"Ctrl-Z right after a line end", "a\r\n\x1a", {"a"}},
        {"bytes above 127 are text", "\xc4\xb3\xff\r\n", {"\xc4\xb3\xff"}},
        {"NUL on a later line",
         std::string("ab\r\ncd\r\ne\0f\r\ngh\r\n", 17),
         {"ab", "cd", "ef", "gh"}},
        {"LF CR on a later line", "ab\r\nc\n\rd\r\n", {"ab", "c\n\rd"}},
    };
    for (const Case& c : cases) {
        for (std::size_t block : {1u, 2u, 3u, 5u, 17u, 65536u}) {
            EXPECT_EQ(ReadAll(c.bytes, block), c.lines) << c.name << ", block " << block;
        }
    }
}

TEST(DosTextReader, KeepsOnlyThePrefixAskedFor) {
    std::string long_line(100000, 'x');
    for (std::size_t block : {7u, 65536u}) {
        auto lines = ReadAll("abcdef\r\n" + long_line + "\r\n" + "z", block, 3);
        EXPECT_EQ(lines, (std::vector<std::string>{"abc", "xxx", "z"})) << block;
    }
}

TEST(DosTextReader, ReadingAtTheEndIsAnError) {
    EnterSection(Section::LogHeaderEnd);
    MemorySource source("only\r\n");
    DosTextReader reader(source);
    reader.SetDescription("import log 'x'");
    std::string line;
    reader.ReadLine(line);
    try {
        reader.ReadLine(line);
        FAIL() << "read past the end";
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::LogHeaderEnd);
        EXPECT_STREQ(e.what(), "import log 'x': read past the end of the file");
    }
}

TEST(AppendDosLine, EndsWithCrLf) {
    std::string out;
    AppendDosLine(out, "a");
    AppendDosLine(out, "");
    EXPECT_EQ(out, "a\r\n\r\n");
}

}  // namespace
}  // namespace marfin
