// Closing what is held, once.
#include "platform/descriptor.h"

#include <unistd.h>

namespace marfin::platform {

// A move closes the descriptor held before and leaves -1 in the source, whose destructor then
// closes nothing.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace marfin::platform
