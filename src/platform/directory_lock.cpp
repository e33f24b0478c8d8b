// flock on the lock file of the current directory.
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "platform/file.h"

namespace marfin::platform {

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

DirectoryLock DirectoryLock::Acquire() {
    if (int e = InjectedFault(FileOp::Open, kFileName)) {
        throw Error(SystemCause("cannot open lock file", kFileName, e));
    }
    DirectoryLock lock;
    lock.fd_ = ::open(kFileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (lock.fd_ < 0) {
        throw Error(SystemCause("cannot open lock file", kFileName, errno) +
                    " (the current directory keeps the tally files and must be writable)");
    }
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw Error("another marfin run is using this directory");
        throw Error(SystemCause("cannot lock", kFileName, errno));
    }
    return lock;
}

}  // namespace marfin::platform
