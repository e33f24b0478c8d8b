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

// This user may not write the lock file.
bool MayNotWrite(int e) { return e == EACCES || e == EPERM || e == EROFS; }

[[noreturn]] void FailToOpen(int e, bool there) {
    throw Error(SystemCause("cannot open lock file", DirectoryLock::kFileName, e) +
                (there ? " (the lock file is not writable, nor even readable, for this user: "
                         "remove it or give it to the user that runs marfin)"
                       : " (the current directory keeps the tally files and must be writable)"));
}

// The lock file opened is a regular file.
void CheckRegular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw Error(Cause("cannot open lock file", DirectoryLock::kFileName,
                          "it is not a regular file: remove it, and marfin makes a new one"));
    }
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
    if (MayNotWrite(opened.error) && NameExists(kFileName)) {
        opened = OpenLockFile(O_RDONLY);
        if (opened.error) FailToOpen(opened.error, true);
    }
    if (opened.error) FailToOpen(opened.error, false);
    int fd = opened.fd;
    DirectoryLock lock;
    lock.fd_ = Descriptor(fd);
    CheckRegular(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw Error("another marfin run is using this directory");
        // A file system without locks (some network mounts): the run goes on unguarded
        // rather than never.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return lock;
        throw Error(SystemCause("cannot lock", kFileName, errno));
    }
    return lock;
}

void DirectoryLock::Check() {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Open, kFileName)) {
        throw Error(SystemCause("cannot open lock file", kFileName, e));
    }
    // A lock file there is opened for reading, which changes nothing; one that is not is
    // made only where this user may write in the directory. A directory of that name fails
    // the open for writing.
    std::optional<struct stat> there = StatusOf(kFileName, Links::DoNotFollow);
    if (!there) {
        if (int e = AccessFor(".", W_OK | X_OK)) FailToOpen(e, false);
        return;
    }
    if (S_ISDIR(there->st_mode)) FailToOpen(EISDIR, false);
    OpenedAt opened = OpenLockFile(O_RDONLY);
    if (opened.error) FailToOpen(opened.error, MayNotWrite(opened.error));
    Descriptor held(opened.fd);
    CheckRegular(held.Get());
}

}  // namespace marfin::platform
