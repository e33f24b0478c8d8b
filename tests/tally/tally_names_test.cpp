// Tally file names for many networks that share their first characters.
#include "tally/tally_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marfin::tally {
namespace {

// 30,000 names with one start: each later one takes the next free "~n", however many
// went before (a search from ~1 for every name took minutes here).
TEST(TallyNames, ManyNamesWithOneStartEachGetTheNextNumber) {
    std::vector<std::string> names;
    for (int i = 0; i < 30000; ++i) names.push_back("Fidonet Zone " + std::to_string(i));
    names.push_back("Fidon~42");  // a base name of its own that the numbering passes over
    TallyNames tally(names);
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {
        {"Fidonet Zone 0", "Fidonet "},  {"Fidonet Zone 1", "Fidone~1"},
        {"Fidonet Zone 9", "Fidone~9"},  {"Fidonet Zone 10", "Fidon~10"},
        {"Fidonet Zone 41", "Fidon~41"}, {"Fidonet Zone 42", "Fidon~43"},
        {"Fidonet Zone 99", "Fido~100"}, {"Fidonet Zone 29999", "Fi~30000"},
        {"Fidon~42", "Fidon~42"},
    };
    for (const Case& c : cases) EXPECT_EQ(tally.BaseName(c.name), c.base) << c.name;
}

}  // namespace
}  // namespace marfin::tally
