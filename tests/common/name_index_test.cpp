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

}  // namespace
}  // namespace marfin
