// The lock that keeps two runs from updating the tally files of one directory at once:
// an advisory flock on a lock file in the current directory, held until the run ends.
#pragma once

#include <string>

#include "platform/descriptor.h"

namespace marfin::platform {

class DirectoryLock {
public:
    static constexpr const char* kFileName = "marfin.lock";

    DirectoryLock() = default;

    // Takes the lock without waiting; throws Error when another run holds it or the
    // lock file cannot be opened.
    static DirectoryLock Acquire();
    // What Acquire would meet, with nothing made and nothing locked (a dry run): throws the
    // Error it would throw where the lock file cannot be made or opened.
    static void Check();

private:
    Descriptor fd_;  // closing it releases the lock
};

}  // namespace marfin::platform
