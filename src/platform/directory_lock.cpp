// flock on the lock file of the current directory, a regular file of its own.
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file.h"
#include "platform/stop_signal.h"

namespace marfin::platform {

namespace {

// O_NONBLOCK: a FIFO put there by another user opens at once, and is then refused.
OpenedAt OpenLockFile(int flags) {
    int fd;
    do {
        fd = ::open(DirectoryLock::kFileName,
                    flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? OpenedAt{-1, errno} : OpenedAt{fd, 0};
}

}  // namespace

DirectoryLock DirectoryLock::Acquire() {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Open, kFileName)) {
        throw Error(SystemCause("cannot open lock file", kFileName, e));
    }
    OpenedAt opened = OpenLockFile(O_RDWR | O_CREAT);
    // A lock file another user left (0644) can still be locked through a descriptor
    // opened for reading: flock needs no write access.
    if (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS) {
        if (NameExists(kFileName)) {
            opened = OpenLockFile(O_RDONLY);
            if (opened.error) {
                throw Error(SystemCause("cannot open lock file", kFileName, opened.error) +
                            " (the lock file is not writable, nor even readable, for this user: "
                            "remove it or give it to the user that runs marfin)");
            }
        }
    }
    if (opened.error) {
        throw Error(SystemCause("cannot open lock file", kFileName, opened.error) +
                    " (the current directory keeps the tally files and must be writable)");
    }
    int fd = opened.fd;
    DirectoryLock lock;
    lock.fd_ = Descriptor(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw Error(Cause("cannot open lock file", kFileName,
                          "it is not a regular file: remove it, and marfin makes a new one"));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw Error("another marfin run is using this directory");
        // A file system without locks (some network mounts): the run goes on unguarded
        // rather than never.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return lock;
        throw Error(SystemCause("cannot lock", kFileName, errno));
    }
    return lock;
}

}  // namespace marfin::platform
