// The history's name walked on descriptors, and what its directory, the file and the
// journals beside it may be.
#include "history/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file.h"
#include "platform/other_writers.h"
#include "platform/path_walk.h"
#include "platform/stop_signal.h"

namespace marfin::history {

namespace {

// What SQLite puts beside the history: the rollback journal, and the write-ahead log and
// its shared memory of a history switched to WAL mode.
constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

constexpr char kDanger[] =
    "SQLite would play back, follow or wait on a file that another user puts beside the "
    "history";

[[noreturn]] void Fail(std::string_view action, const std::string& path, std::string_view reason) {
    throw Error(Section::History, Cause(action, path, reason));
}

// What look gives, a failure to look being the history's.
template <typename Look>
auto InHistorySection(const Look& look) {
    try {
        return look();
    } catch (const Error& e) {
        if (e.InSection() == Section::History) throw;
        throw Error(Section::History, e.what());
    }
}

// The name walked, a failure to look being the history's.
platform::WalkedName Walk(const std::string& path, bool writer) {
    platform::WalkRules rules;
    rules.link_rule = writer;
    rules.kept_from_others = writer;
    rules.action = "cannot use history";
    rules.danger = kDanger;
    platform::WalkedName walked =
        InHistorySection([&] { return platform::WalkToName(path, rules); });
    if (!walked.refusal.empty()) throw Error(Section::History, walked.refusal);
    return walked;
}

// What a name that is no regular file is, in a cause.
std::string KindOf(int directory, const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO (a named pipe), which SQLite would wait on forever";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
        ssize_t n = ::readlinkat(directory, name.c_str(), target.data(), target.size());
        target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return "a symbolic link to '" + Printable(target) + "', which SQLite would follow";
    }
    return "not a regular file";
}

// A file of the history that another user owns or may write, as a writer must not meet.
void RefuseOtherWriters(const std::string& path, const std::string& what, const struct stat& st) {
    if (platform::OtherWriterOf(st) == platform::OtherWriter::None) return;
    bool root = platform::RunUser() == 0;
    std::string remedy = platform::OtherWritersRemedy(st);
    if (!root && platform::OtherWriterOf(st) == platform::OtherWriter::Owner) {
        remedy = "only its owner or root can change that";
    }
    Fail("cannot use history", path,
         what + " " + platform::OtherWritersText(st) + ", and " + kDanger + ": " + remedy);
}

// Each journal name beside the history: nothing, or a regular file (for a writer, one
// that no other user owns or may write). Never opened.
void CheckJournals(const std::string& path, const platform::WalkedName& walked, bool writer) {
    for (const char* suffix : kJournals) {
        std::string name = walked.name + suffix;
        std::string text = path + suffix;
        std::optional<struct stat> st = InHistorySection(
            [&] { return platform::StatusAt(walked.directory.Get(), name, text); });
        if (!st) continue;
        std::string what = "its journal '" + Printable(text) + "'";
        if (!S_ISREG(st->st_mode)) {
            Fail("cannot use history", path,
                 what + " is " + KindOf(walked.directory.Get(), name, *st) + ": remove it");
        }
        if (writer) RefuseOtherWriters(path, what, *st);
    }
}

// The history's own status: a regular file, or nothing.
std::optional<struct stat> RegularOrNothing(const std::string& path,
                                            const platform::WalkedName& walked) {
    const std::optional<struct stat>& status = walked.status;
    if (status && S_ISDIR(status->st_mode)) Fail("history", path, "it is a directory");
    if (status && !S_ISREG(status->st_mode)) Fail("history", path, "it is not a regular file");
    return status;
}

}  // namespace

std::optional<struct stat> CheckHistoryToWrite(const std::string& path) {
    platform::WalkedName walked = Walk(path, true);
    if (walked.error == ENOENT) Fail("cannot create history", path, std::strerror(ENOENT));
    if (walked.error) Fail("cannot look at history", path, std::strerror(walked.error));
    std::optional<struct stat> status = RegularOrNothing(path, walked);
    if (status) {
        RefuseOtherWriters(path, "it", *status);
    } else if (int e = platform::AccessAt(walked.directory.Get(), ".", W_OK | X_OK,
                                          walked.directory_text)) {
        Fail("cannot create history", path, std::strerror(e));
    }
    CheckJournals(path, walked, true);
    return status;
}

void CheckHistoryWritable(const std::string& path) {
    platform::WalkedName walked = Walk(path, true);
    if (walked.error) Fail("cannot write history", path, std::strerror(walked.error));
    if (int e = platform::AccessAt(walked.directory.Get(), walked.name, R_OK | W_OK, path)) {
        Fail("cannot write history", path, std::strerror(e));
    }
    if (int e =
            platform::AccessAt(walked.directory.Get(), ".", W_OK | X_OK, walked.directory_text)) {
        Fail("cannot create the rollback journal", path + "-journal",
             std::string(std::strerror(e)) +
                 " (SQLite writes it beside the history while a run is recorded, so the "
                 "history's directory must be writable)");
    }
}

void RemoveEmptyHistory(const std::string& path) {
    try {
        platform::WalkedName walked = Walk(path, true);
        const std::optional<struct stat>& status = walked.status;
        if (status && S_ISREG(status->st_mode) && status->st_size == 0) {
            platform::RemoveFileAt(walked.directory.Get(), walked.name, path);
        }
    } catch (const Error&) {
    }
}

namespace {

// SQLite's locks on a database file: bytes from 2^30 on, the pending and reserved bytes
// (a writer's) and the shared range (readers' read locks, and a writer's write lock while
// it commits).
constexpr off_t kLockBytes = 0x40000000;
constexpr off_t kLockByteCount = 512;

// Opens name in directory to read, following nothing, waiting on nothing.
platform::Descriptor OpenToLook(const platform::WalkedName& walked, const std::string& name,
                                const std::string& text) {
    platform::ThrowIfStopRequested();
    if (int e = platform::InjectedFault(platform::FileOp::Open, text)) {
        Fail("cannot look at history", text, std::strerror(e));
    }
    int fd = ::openat(walked.directory.Get(), name.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) Fail("cannot look at history", text, std::strerror(errno));
    return platform::Descriptor(fd);
}

// Whether another program holds a write lock on SQLite's lock bytes of the file: asked of
// the system, no lock taken.
bool WriteLocked(int fd, const std::string& path) {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBytes;
    probe.l_len = kLockByteCount;
    if (::fcntl(fd, F_GETLK, &probe) != 0) {
        Fail("cannot look at history", path, std::strerror(errno));
    }
    return probe.l_type != F_UNLCK;
}

// Whether the journal beside the history holds anything: a rollback journal whose header
// is not zeroed (SQLite's test of a hot journal), or a write-ahead log of any length.
bool JournalHolds(const platform::WalkedName& walked, const char* suffix, const std::string& path) {
    std::string text = path + suffix;
    platform::Descriptor journal = OpenToLook(walked, walked.name + suffix, text);
    if (journal.Get() < 0) return false;
    platform::ThrowIfStopRequested();
    if (int e = platform::InjectedFault(platform::FileOp::Read, text)) {
        Fail("cannot read history", text, std::strerror(e));
    }
    unsigned char first = 0;
    ssize_t n = ::read(journal.Get(), &first, 1);
    if (n < 0) Fail("cannot read history", text, std::strerror(errno));
    return n == 1 && (first != 0 || std::string_view(suffix) == "-wal");
}

}  // namespace

LockFreeLook LookWithoutLocks(const std::string& path) {
    using State = LockFreeLook::State;
    platform::WalkedName walked = Walk(path, true);
    LockFreeLook look;
    platform::Descriptor file = OpenToLook(walked, walked.name, path);
    if (file.Get() < 0) return look;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        Fail("cannot look at history", path, std::strerror(errno));
    }
    look.file = status;
    if (WriteLocked(file.Get(), path) || JournalHolds(walked, "-wal", path)) {
        look.state = State::InUse;
    } else if (JournalHolds(walked, "-journal", path)) {
        look.state = State::CutShort;
    }
    return look;
}

bool QuietAndUnchanged(const LockFreeLook& before, const LockFreeLook& after) {
    auto same = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
               a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    };
    return before.state == LockFreeLook::State::Quiet &&
           after.state == LockFreeLook::State::Quiet && before.file.has_value() &&
           after.file.has_value() && same(*before.file, *after.file);
}

void CheckHistoryToRead(const std::string& path) {
    platform::WalkedName walked = Walk(path, false);
    if (walked.error) Fail("cannot open history", path, std::strerror(walked.error));
    if (!RegularOrNothing(path, walked)) Fail("cannot open history", path, std::strerror(ENOENT));
    CheckJournals(path, walked, false);
}

}  // namespace marfin::history
