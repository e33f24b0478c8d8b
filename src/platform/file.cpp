// POSIX file operations, each one a place where a stop breaks the run off, and behind the
// failure seam in a test build. Only regular files are opened: a directory, a FIFO or a
// device named where a file is expected is refused at open, so a run never hangs on a pipe
// or reads a device without end.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file_identity.h"
#include "platform/stop_signal.h"

namespace marfin::platform {

std::string NotFoundHint(std::string_view path) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && letter(path[0]) && path[1] == ':') {
        return " (drive letters have no meaning here: name the directory the Linux way, "
               "such as /srv/bbs/)";
    }
    if (!path.empty() && path[0] == '/') return {};
    return " (looked for from the current directory '" + Printable(CurrentDirectoryName()) + "')";
}

std::string CurrentDirectoryName() {
    std::string here = "(unknown)";
    if (char* cwd = ::getcwd(nullptr, 0)) {
        here = cwd;
        std::free(cwd);
    }
    return here;
}

File File::Open(const std::string& path, OpenMode mode, std::string_view role) {
    std::string action = "cannot open " + std::string(role);
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Open, path)) throw Error(SystemCause(action, path, e));
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
            break;
        case OpenMode::Write:
            flags |= O_WRONLY | O_CREAT | O_NOFOLLOW;
            break;
    }
    int fd;
    if (mode == OpenMode::ReadWrite) {
        // A tally file is nearly always new: made exclusively, it is known to be an empty
        // regular file without asking again. One that is there is opened as it is.
        do {
            fd = ::open(path.c_str(), flags | O_EXCL, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) return File(fd, path, std::string(role), 0);
    }
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && mode != OpenMode::Read) {
        throw Error(
            Cause(action, path, "it is a symbolic link, and marfin never writes through one"));
    }
    if (fd < 0) {
        int e = errno;
        throw Error(SystemCause(action, path, e) + (e == ENOENT ? NotFoundHint(path) : ""));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throw Error(
            Cause(action, path, e == EISDIR ? "it is a directory" : "it is not a regular file"));
    }
    // O_NONBLOCK only kept the open from waiting on a FIFO; on a regular file it changes
    // nothing, so it stays set.
    return File(fd, path, std::string(role), static_cast<std::uint64_t>(st.st_size));
}

void File::CheckCreate(const std::string& path, std::string_view role) {
    std::string action = "cannot open " + std::string(role);
    // As Open meets them: a link is refused, a directory fails its open, anything else that
    // is no regular file is refused once open.
    if (std::optional<struct stat> st = StatusOf(path, Links::DoNotFollow)) {
        if (S_ISLNK(st->st_mode)) {
            throw Error(
                Cause(action, path, "it is a symbolic link, and marfin never writes through one"));
        }
        if (S_ISDIR(st->st_mode)) throw Error(SystemCause(action, path, EISDIR));
        if (!S_ISREG(st->st_mode)) throw Error(Cause(action, path, "it is not a regular file"));
    }
    if (int e = AccessFor(DirectoryOf(path), W_OK | X_OK)) {
        throw Error(SystemCause(action, path, e) + (e == ENOENT ? NotFoundHint(path) : ""));
    }
}

File::File(int fd, std::string path, std::string role, std::uint64_t size_at_open)
    : fd_(fd), size_at_open_(size_at_open), path_(std::move(path)), role_(std::move(role)) {}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      size_at_open_(other.size_at_open_),
      path_(std::move(other.path_)),
      role_(std::move(other.role_)) {
    other.fd_ = -1;
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

void File::Fail(std::string_view action, int errno_value) const {
    throw Error(SystemCause(std::string(action) + " " + role_, path_, errno_value));
}

std::size_t File::Read(char* into, std::size_t size) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Read, path_)) Fail("cannot read", e);
    for (;;) {
        ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) Fail("cannot read", errno);
        ThrowIfStopRequested();  // a read that a stop signal broke off is not begun again
    }
}

void File::WriteBytes(std::optional<std::uint64_t> offset, std::string_view bytes) {
    ThrowIfStopRequested();
    int fault = InjectedFault(FileOp::Write, path_);
    // A short write: half the bytes reach the file, then the error.
    if (fault & kShortWrite) {
        bytes = bytes.substr(0, bytes.size() / 2);
    } else if (fault) {
        Fail("cannot write", fault);
    }
    while (!bytes.empty()) {
        ssize_t n = offset ? ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(*offset))
                           : ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                ThrowIfStopRequested();
                continue;
            }
            Fail("cannot write", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (offset) *offset += static_cast<std::uint64_t>(n);
    }
    if (fault) Fail("cannot write", fault & ~kShortWrite);
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes) { WriteBytes(offset, bytes); }

void File::Write(std::string_view bytes) { WriteBytes(std::nullopt, bytes); }

void File::Truncate(std::uint64_t length) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Truncate, path_)) Fail("cannot write", e);
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) Fail("cannot write", errno);
    }
}

bool File::Reserve(std::uint64_t length) {
    ThrowIfStopRequested();
    int e = InjectedFault(FileOp::Reserve, path_);
    if (length == 0 && e == 0) return true;
    while (e == 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) e = errno;
    }
    if (e == EOPNOTSUPP || e == ENOSYS) return false;
    if (e != 0) Fail("cannot write", e);
    return true;
}

void File::Sync() {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Sync, path_)) Fail("cannot sync", e);
    if (::fsync(fd_) != 0) Fail("cannot sync", errno);
}

void File::Close() {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) Fail("cannot close", errno);
}

std::string File::ReadToEnd(std::size_t most) {
    // One read of the length seen at open, plus one byte to see the end; a file that
    // has grown since is read on in blocks.
    const std::size_t limit = most + 1;
    std::string content(static_cast<std::size_t>(std::min<std::uint64_t>(size_at_open_ + 1, limit)),
                        '\0');
    std::size_t have = 0;
    for (;;) {
        std::size_t wanted = content.size() - have;
        std::size_t n = Read(content.data() + have, wanted);
        have += n;
        if (n < wanted || have == limit) break;  // a regular file reads short only at its end
        content.resize(std::min(content.size() * 2 + 4096, limit));
    }
    content.resize(have);
    return content;
}

std::string ReadWholeFile(const std::string& path, std::string_view role) {
    return File::Open(path, OpenMode::Read, role).ReadToEnd();
}

std::optional<struct stat> StatusOf(const std::string& path, Links links) {
    ThrowIfStopRequested();
    int e = InjectedFault(FileOp::Probe, path);
    struct stat st {};
    if (e == 0) {
        int result =
            links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (result == 0) return st;
        e = errno;
    }
    // Nothing of that name, or no way to it: the open that may follow says why.
    if (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP || e == EACCES) {
        return std::nullopt;
    }
    throw Error(SystemCause("cannot look up", path, e));
}

bool FileExists(const std::string& path) {
    std::optional<struct stat> st = StatusOf(path, Links::Follow);
    return st && S_ISREG(st->st_mode);
}

int AccessFor(const std::string& path, int mode) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, path)) return e;
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

bool NameExists(const std::string& path) { return StatusOf(path, Links::DoNotFollow).has_value(); }

namespace {

[[noreturn]] void FailToList(const std::string& text, int e) {
    throw Error(SystemCause("cannot read directory", text, e));
}

// The names of an open directory stream, which it closes.
DirectoryListing ReadListing(DIR* dir, const std::string& text) {
    DirectoryListing listing;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        EntryKind kind = entry->d_type == DT_REG ? EntryKind::RegularFile
                         : entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN
                             ? EntryKind::AskTheProbe
                             : EntryKind::Other;
        listing.emplace(entry->d_name, kind);
    }
    int e = errno;
    ::closedir(dir);
    if (e != 0) FailToList(text, e);
    return listing;
}

// The directory opened (or nothing when this user may not read it) and listed; an
// injected fault stands for a directory that fails while it is read.
template <typename OpenDirectory>
std::optional<DirectoryListing> List(const std::string& text, OpenDirectory open) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::List, text)) FailToList(text, e);
    DIR* dir = open();
    if (!dir) {
        if (errno == EACCES)
            return std::nullopt;  // no read permission: names are probed one by one
        FailToList(text, errno);
    }
    return ReadListing(dir, text);
}

}  // namespace

std::optional<DirectoryListing> ListDirectory(const std::string& path) {
    return List(path, [&] { return ::opendir(path.c_str()); });
}

std::optional<DirectoryListing> ListDirectoryAt(int directory, const std::string& text) {
    return List(text, [&]() -> DIR* {
        int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            int e = errno;
            ::close(fd);
            errno = e;
        }
        return dir;
    });
}

int RemoveFile(const std::string& path) { return RemoveFileAt(AT_FDCWD, path, path); }

int RemoveFileAt(int directory, const std::string& name, const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Remove, text)) return e;
    return ::unlinkat(directory, name.c_str(), 0) == 0 ? 0 : errno;
}

int CheckRemoveFile(const std::string& path) {
    std::optional<struct stat> file = StatusOf(path, Links::DoNotFollow);
    if (!file) return ENOENT;
    std::string directory = DirectoryOf(path);
    if (int e = AccessFor(directory, W_OK | X_OK)) return e;
    // In a sticky directory only the file's owner, the directory's owner and root may remove.
    uid_t user = ::geteuid();
    std::optional<struct stat> in = StatusOf(directory, Links::Follow);
    if (user == 0 || !in || (in->st_mode & S_ISVTX) == 0 || in->st_uid == user) return 0;
    return file->st_uid != user ? EPERM : 0;
}

int RenameFile(const std::string& from, const std::string& to) {
    return RenameFileAt(AT_FDCWD, from, to, from);
}

int RenameFileAt(int directory, const std::string& from, const std::string& to,
                 const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Rename, text)) return e;
    return ::renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

namespace {

int SyncOpened(int directory, const char* name, const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Sync, text)) return e;
    int fd = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace

int SyncDirectory(const std::string& path) { return SyncOpened(AT_FDCWD, path.c_str(), path); }

int SyncDirectoryAt(int directory, const std::string& text) {
    return SyncOpened(directory, ".", text);
}

std::optional<struct stat> StatusAt(int directory, const std::string& name,
                                    const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, text)) {
        throw Error(SystemCause("cannot look up", text, e));
    }
    struct stat st {};
    if (::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
    if (errno == ENOENT) return std::nullopt;
    throw Error(SystemCause("cannot look up", text, errno));
}

OpenedAt OpenAt(int directory, const std::string& name, int flags, const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Open, text)) return {-1, e};
    int fd;
    do {
        fd = ::openat(directory, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? OpenedAt{-1, errno} : OpenedAt{fd, 0};
}

int AccessAt(int directory, const std::string& name, int mode, const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, text)) return e;
    return ::faccessat(directory, name.c_str(), mode, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

}  // namespace marfin::platform
