// How many files this process may hold open at once: its soft limit on descriptors.
#pragma once

#include <cstddef>

namespace marfin::platform {

// The soft limit on open files (RLIMIT_NOFILE), read anew at each call; a large number
// when there is no limit or it cannot be read.
std::size_t OpenFileLimit();

}  // namespace marfin::platform
