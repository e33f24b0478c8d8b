// Code page 437 to UTF-8 and back: every byte but NUL comes back as it was (the control
// bytes through their glyphs, not as control characters), anything that is no glyph of the
// table comes back as the stand-in, and names order as their bytes did.
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace marfin {
namespace {

TEST(Cp437, EveryByteButNulComesBackThroughItsGlyph) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_TRUE(Cp437RoundTrips(all));
    EXPECT_EQ(Cp437Bytes(Cp437Text(all)), all);
    for (int byte = 1; byte < 256; ++byte) {
        std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Cp437Bytes(Cp437Text(one)), one) << byte;
    }
    const std::string nul("a\0b", 3);
    EXPECT_FALSE(Cp437RoundTrips(nul));
    EXPECT_EQ(Cp437Bytes(Cp437Text(nul)), "a b") << "NUL's glyph is the blank's";
}

TEST(Cp437, TextThatIsNoGlyphComesBackAsTheStandIn) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"glyphs of letters, box lines and control bytes",
         "Caf\xC3\xA9 \xE2\x94\x80\xE2\x98\xBA\xE2\x8C\x82", "Caf\x82 \xC4\x01\x7F"},
        {"a control character itself, not its glyph",
         "a\x01"
         "b",
         "a?b"},
        {"a character of no glyph (the euro sign)", "5 \xE2\x82\xAC", "5 ?"},
        {"a byte that is no UTF-8", "x\xFFy", "x?y"},
        {"a sequence cut short", "x\xC3", "x?"},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437Bytes(c.text), c.bytes) << c.name;
    EXPECT_EQ(Cp437Bytes("5 \xE2\x82\xAC", '#'), "5 #");
}

TEST(Cp437, NamesOrderAsTheirBytes) {
    // In code page 437 u-umlaut (0x81) comes before e-acute (0x82); in Unicode after it.
    const std::string uber = Cp437Text(
                          "\x81"
                          "ber"),
                      ecole = Cp437Text(
                          "\x82"
                          "cole");
    EXPECT_TRUE(Cp437Less(uber, ecole));
    EXPECT_FALSE(Cp437Less(ecole, uber));
    EXPECT_FALSE(Cp437Less(uber, uber));
    EXPECT_TRUE(Cp437Less("Zoo", uber)) << "ASCII first";
}

}  // namespace
}  // namespace marfin
