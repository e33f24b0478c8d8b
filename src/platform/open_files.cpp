// The limit on open files, from getrlimit.
#include "platform/open_files.h"

#include <sys/resource.h>

namespace marfin::platform {

std::size_t OpenFileLimit() {
    constexpr std::size_t kNoLimit = std::size_t{1} << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > kNoLimit) {
        return kNoLimit;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace marfin::platform
