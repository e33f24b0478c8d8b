// The DOS text reader, run over every case with block sizes that put line ends, NULs
// and Ctrl-Z on every possible block boundary.
#include "common/dos_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/error.h"

namespace marfin {
namespace {

// Reads every line; once the end is reached it stays the end.
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t block,
                                 std::size_t keep = DosTextReader::kWholeLine) {
    MemorySource source(bytes);
    DosTextReader reader(source, block);
    std::vector<std::string> lines;
    // The view is good only until the next NextLine call, so emplace_back copies each line into a
    // string of its own.
    for (std::string_view line; reader.NextLine(line, keep);) lines.emplace_back(line);
    std::string_view after;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns the lines.
    EXPECT_FALSE(reader.NextLine(after, keep)) << "a line after the end, block " << block;
    return lines;
}

// A CR ends a line and takes an LF right after it, while an LF met first is text and makes a CR
// right after it text too. So "x\n\r\ny\r" is one line: the first LF shields the CR, the second LF
// is then text as well, and only the last CR ends the line. NULs are dropped before these pairs
// are judged.
TEST(DosTextReader, SplitsLinesAsDosDoes) {
    struct Case {
        const char* name;
        // Cases with NULs give their length, since a plain literal would stop at the first one.
        // The length 8 of "a\0b\r\n\0\0" counts the literal's own closing NUL as well, and NULs
        // alone after the last line end must not make another line.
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
        // With blocks of 1 every CR is parted from its LF, so the reader has to remember across
        // reads what came before. At 65536 each case fits in a single block.
        for (std::size_t block : {1u, 2u, 3u, 5u, 17u, 65536u}) {
            EXPECT_EQ(ReadAll(c.bytes, block), c.lines) << c.name << ", block " << block;
        }
    }
}

TEST(DosTextReader, KeepsOnlyThePrefixAskedFor) {
    // Longer than the larger block of 65536, so this line crosses a block boundary at both sizes.
    // Its tail must be skipped up to the CR, or the rest of the x's would come back as the next
    // line instead of "z".
    std::string long_line(100000, 'x');
    for (std::size_t block : {7u, 65536u}) {
        auto lines = ReadAll("abcdef\r\n" + long_line + "\r\n" + "z", block, 3);
        EXPECT_EQ(lines, (std::vector<std::string>{"abc", "xxx", "z"})) << block;
    }
}

TEST(DosTextReader, AViewLastsUntilTheNextLine) {
    // Lines shown in place, gathered across blocks and with NULs dropped, each taken as
    // a view and checked before the next is read.
    using namespace std::string_literals;
    // The s suffix keeps the whole length; without it the string would end at the NUL inside
    // "sec\0ond".
    const std::string bytes = "first\r\nsec\0ond\r\nthird line\n\rstill third\r\n"s;
    for (std::size_t block : {4u, 65536u}) {
        MemorySource source(bytes);
        DosTextReader reader(source, block);
        std::string_view line;
        for (const char* expected : {"first", "second", "third line\n\rstill third"}) {
            // ASSERT, because after a failed read the view may not hold a line worth comparing.
            ASSERT_TRUE(reader.NextLine(line)) << expected;
            EXPECT_EQ(line, expected) << "block " << block;
        }
        EXPECT_FALSE(reader.NextLine(line));
    }
}

TEST(DosTextReader, ReadFailuresOfTheSourceAreErrors) {
    // A source that gives one block, then fails.
    struct Failing : ByteSource {
        int reads = 0;
        std::size_t Read(char* into, std::size_t size) override {
            // The first call delivers and the second throws, so the error shows exactly when the
            // reader asks for more.
            if (reads++ > 0) throw Error("cannot read import log 'x': Input/output error");
            // Seven bytes, fewer than the 64 asked for, ending inside the second line: "one" is
            // complete without another read, but "tw" has no line end yet.
            std::string_view bytes = "one\r\ntw";
            std::size_t n = std::min(size, bytes.size());
            bytes.copy(into, n);
            return n;
        }
    } source;
    // Entered before the failing read, because the Error is expected to carry the section in force
    // when it was thrown.
    EnterSection(Section::LogHeaderEnd);
    DosTextReader reader(source, 64);
    std::string_view line;
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, "one");
    try {
        reader.NextLine(line);
        FAIL() << "the second line needs the failing read";
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::LogHeaderEnd);
        // The source's message must come through the reader word for word, with nothing added.
        EXPECT_STREQ(e.what(), "cannot read import log 'x': Input/output error");
    }
}

// Text is appended and never replaces what out holds, and an empty line still gets its CR LF.
TEST(AppendDosLine, EndsWithCrLf) {
    std::string out;
    AppendDosLine(out, "a");
    AppendDosLine(out, "");
    EXPECT_EQ(out, "a\r\n\r\n");
}

}  // namespace
}  // namespace marfin
