// A command line that is none of the usage's forms, and why: the cause the program names on
// standard error before it shows its usage.
#pragma once

#include <string>

namespace marfin {

struct UsageError {
    std::string cause;
};

}  // namespace marfin
