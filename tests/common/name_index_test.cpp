// The name index of the import phase: every name found again, short and long alike.
#include "common/name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace marfin {
namespace {

TEST(NameIndex, FindsEveryNameItHoldsAndNoOther) {
    NameIndex index;
    std::vector<std::string> names = {"", "a", std::string(43, 'x'), std::string(44, 'x'), std::string(300, 'y'),
                                      std::string("nul\0inside", 10), "Chat", "chat"};
    for (int i = 0; i < 5000; ++i) names.push_back("Conference " + std::to_string(i));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(index.Insert(names[i], static_cast<std::uint32_t>(i)), i) << names[i];
    }
    EXPECT_EQ(index.Insert("Chat", 999), 6u) << "an existing name keeps its number";
    EXPECT_EQ(index.Size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(index.Find(names[i]), i) << names[i];
        std::uint64_t hash = NameIndex::Hash(names[i]);
        EXPECT_EQ(index.Confirm(index.Candidate(hash), names[i], hash), i) << names[i];
    }
    for (const char* absent : {"Chat ", "CHAT", "Conference 5000", "nul"}) {
        EXPECT_EQ(index.Find(absent), NameIndex::kAbsent) << absent;
        std::uint64_t hash = NameIndex::Hash(absent);
        EXPECT_EQ(index.Confirm(index.Candidate(hash), absent, hash), NameIndex::kAbsent) << absent;
    }
}

// Two names whose hashes agree in the tag a slot keeps (the upper 32 bits) and in the slot
// they start from in a small table: the slot found first for the second name is the first
// name's, and only comparing the names themselves tells them apart.
TEST(NameIndex, TwoNamesOfOneTagAreToldApartByTheirBytes) {
    const std::string first = "Echo 227071", second = "Echo 372992";
    std::uint64_t a = NameIndex::Hash(first), b = NameIndex::Hash(second);
    ASSERT_EQ(a >> 32, b >> 32) << "the names share a tag";
    ASSERT_EQ(a & 15, b & 15) << "and a home slot in a table of 16";
    NameIndex index;
    EXPECT_EQ(index.Insert(first, 1), 1u);
    EXPECT_EQ(index.Insert(second, 2), 2u) << "a name of the same tag is another name";
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_EQ(index.Find(first), 1u);
    EXPECT_EQ(index.Find(second), 2u);
    EXPECT_EQ(index.Candidate(b), 0u) << "the slot found first is the first name's";
    EXPECT_EQ(index.Confirm(index.Candidate(b), second, b), 2u);
    EXPECT_EQ(index.Confirm(index.Candidate(a), first, a), 1u);
}

}  // namespace
}  // namespace marfin
