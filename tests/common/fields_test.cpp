// Fixed fields and record files.
#include <gtest/gtest.h>

#include "common/fixed_field.h"
#include "common/record_file.h"

namespace marfin {
namespace {

// Checks the helpers that cut, pad and trim fixed-width text and those that pick records out of a
// byte string. Short input is the common thread: a missing column gives less text, while a missing
// part of a record is filled with zero bytes.
TEST(FieldText, TakesBytesBeforeTheFirstNul) {
    using namespace std::string_literals;
    EXPECT_EQ(FieldText("ab\0cd"s), "ab");
    EXPECT_EQ(FieldText("\0xyz"s), "");
    EXPECT_EQ(FieldText(" a \0"s), " a ");
    // A field without a NUL gives no value at all, which differs from the empty text of a field
    // that starts with one.
    EXPECT_FALSE(FieldText("no nul"));
}

TEST(Fit, CutsOrFillsWithBlanks) {
    EXPECT_EQ(Fit("abc", 5), "abc  ");
    EXPECT_EQ(Fit("abcdef", 4), "abcd");
    EXPECT_EQ(Fit("", 2), "  ");
}

TEST(TrimTrailingBlanks, RemovesBlanksOnly) {
    EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
    EXPECT_EQ(TrimTrailingBlanks("a\t "), "a\t");
    EXPECT_EQ(TrimTrailingBlanks("   "), "");
    // Every name length and position in a 41-column field, read eight bytes at a time.
    for (std::size_t length = 0; length <= 41; ++length) {
        std::string name(length, 'n');
        // A blank inside the name must survive. From length 3 on the middle is neither the first
        // nor the last byte, so the expected name never ends in a blank.
        if (length > 2) name[length / 2] = ' ';
        std::string field = name + std::string(41 - length, ' ');
        EXPECT_EQ(TrimTrailingBlanks(field), name) << length;
        // A byte above 127 in the last column is no blank, so nothing before it may be trimmed
        // either.
        field[40] = '\x80';
        EXPECT_EQ(TrimTrailingBlanks(field), field) << length;
    }
}

TEST(Columns, YieldsOnlyWhatTheLineHas) {
    EXPECT_EQ(Columns("abcdef", 2, 3), "cde");
    EXPECT_EQ(Columns("abcdef", 4, 10), "ef");
    EXPECT_EQ(Columns("abc", 16, 41), "");
}

TEST(RecordFile, CountsWholeRecordsAndZeroFills) {
    EXPECT_EQ(RecordCount(100, 33), 3u);
    EXPECT_EQ(RecordCount(32, 33), 0u);
    // Records count from 1: record 2 of size 4 starts at offset 4, finds only "efg" and gets one
    // zero byte. A record wholly past the end is all zeros.
    EXPECT_EQ(RecordAt("abcdefg", 2, 4), std::string("efg\0", 4));
    EXPECT_EQ(RecordAt("ab", 1, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(RecordAt("", 3, 2), std::string(2, '\0'));
}

}  // namespace
}  // namespace marfin
