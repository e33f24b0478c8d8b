// The new file of a replacement: unnamed or under a random temporary name in the held
// directory, locked while it has that name, synced, linked and renamed; the rewrite in
// place with its length reserved first; and the temporary files that killed runs left
// behind.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file_identity.h"
#include "platform/other_writers.h"
#include "platform/stop_signal.h"

namespace marfin::platform {

namespace {

constexpr int kTemporaryNameTries = 10;
constexpr std::size_t kRandomLength = 5;
constexpr std::string_view kRandomCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Five capitals or digits that another user cannot guess, in a name every file system
// takes whatever it makes of letter case.
std::string RandomPart() {
    unsigned char bytes[kRandomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only before the kernel's random pool is ready: the clock and the process.
        static std::uint64_t count = 0;
        auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::uint64_t x =
            now ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++count * 0x9E3779B97F4A7C15u);
        for (unsigned char& byte : bytes) {
            x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9u;
            byte = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string part;
    for (unsigned char byte : bytes) part += kRandomCharacters[byte % kRandomCharacters.size()];
    return part;
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + kRandomLength &&
           name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size()).find_first_not_of(kRandomCharacters) ==
               std::string_view::npos;
}

// The file system has no unnamed files.
bool NoUnnamedFiles(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

// The run's user may not make a file in the directory.
bool MayNotWriteThere(int e) { return e == EACCES || e == EPERM; }

// The name is a mount point or on another file system: only a rewrite in place reaches it.
bool OnlyInPlace(int e) { return e == EBUSY || e == EXDEV; }

// The lock a new file holds while it has a temporary name, so that another run leaves the
// name alone. A file system without such locks is written all the same.
bool Lock(int fd, bool wait) { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

std::optional<struct stat> StatusOfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return st;
}

bool SameFile(const std::optional<struct stat>& a, const struct stat& b) {
    return a && a->st_dev == b.st_dev && a->st_ino == b.st_ino;
}

// Removes name from directory (text as causes show it), a temporary name of this user with
// st for its status, unless a running program holds the lock on it.
void RemoveIfUnlocked(int directory, const std::string& name, const std::string& text,
                      const struct stat& st) {
    OpenedAt opened = OpenAt(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, text);
    if (opened.error == EACCES) {
        opened = OpenAt(directory, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, text);
    }
    // Gone, or no longer a plain file of this user's, since it was looked at.
    if (opened.error == ENOENT || opened.error == ELOOP || opened.error == EACCES) return;
    auto fail = [&](int e) {
        throw Error(SystemCause("cannot remove leftover temporary file", text, e));
    };
    if (opened.error) fail(opened.error);
    File leftover(opened.fd, text, "leftover temporary file");
    if (!SameFile(StatusOfDescriptor(opened.fd), st) || !Lock(opened.fd, false)) return;
    if (int e = RemoveFileAt(directory, name, text); e != 0 && e != ENOENT) fail(e);
}

// The first count bytes of file, or all of a shorter one.
std::string ReadStart(File& file, std::uint64_t count) {
    std::string text(static_cast<std::size_t>(count), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        std::size_t n = file.Read(text.data() + have, text.size() - have);
        if (n == 0) break;
        have += n;
    }
    text.resize(have);
    return text;
}

}  // namespace

// Why a cause refuses a directory on the way that another user could change, as root.
constexpr char kRootWritesOnlyWhereOthersCannot[] =
    "marfin running as root writes only where no other user can write";

FileReplacement::FileReplacement(std::string name, ReplacementRules rules, Inspect inspect)
    : name_(std::move(name)), rules_(std::move(rules)) {
    WalkRules walk;
    walk.kept_from_others = KeptFromOthersForThisUser();
    walk.action = "cannot write " + rules_.role;
    walk.danger = kRootWritesOnlyWhereOthersCannot;
    at_ = WalkToName(name_, walk);
    bool early = inspect == Inspect::Early;
    if (at_.kept_from_others_refused) throw Error(at_.refusal + rules_.note);
    if (early && (at_.error || !at_.refusal.empty())) return;  // left to preparing
    if (at_.error) FailPrepare(at_.error);
    if (!at_.refusal.empty()) throw Error(at_.refusal + rules_.note);
    path_ = at_.path;
    directory_ = at_.directory_text;
    old_ = at_.status;
    if (early) {
        RefuseWhatIsNotOurs();
        return;
    }
    RefuseWhatMayNotBeReplaced();
}

bool FileReplacement::RewritesInPlace() const {
    return rules_.rewrite_in_place && old_ && S_ISREG(old_->st_mode) && old_->st_nlink > 1;
}

void FileReplacement::Check(std::string name, ReplacementRules rules) {
    FileReplacement replacement(std::move(name), std::move(rules), Inspect::All);
    if (replacement.RewritesInPlace()) {
        // Rewritten in place: the file itself must be writable.
        if (int e =
                AccessAt(replacement.Directory(), replacement.at_.name, W_OK, replacement.path_)) {
            replacement.FailPrepare(e, "cannot write ");
        }
        return;
    }
    replacement.RefuseWhereNoNewFileMayBeMade();
    if (int e = AccessAt(replacement.Directory(), ".", W_OK | X_OK, replacement.directory_)) {
        replacement.FailToMakeNewFile(e);
    }
}

void FileReplacement::CheckEarly(std::string name, ReplacementRules rules) {
    if (!KeptFromOthersForThisUser() && rules.ours_begins_with.empty()) return;  // nothing to see
    FileReplacement replacement(std::move(name), std::move(rules), Inspect::Early);
}

FileReplacement::FileReplacement(std::string name, ReplacementRules rules)
    : FileReplacement(std::move(name), std::move(rules), Inspect::All) {
    if (RewritesInPlace()) {
        way_ = Way::InPlace;
        file_.emplace(OpenInPlace(0));
        return;
    }
    OpenNewFile();
    RemoveLeftovers();
}

FileReplacement::TemporaryName::~TemporaryName() {
    if (name.empty()) return;
    try {
        (void)RemoveFileAt(directory, name, text);
    } catch (const std::exception&) {
        // A stop signal seen here: the run stops anyway, and the next run removes the name.
    }
}

void FileReplacement::FailPrepare(int errno_value, const char* action) const {
    throw Error(SystemCause(action + rules_.role, name_, errno_value) +
                (errno_value == ENOENT ? NotFoundHint(name_) : "") + rules_.note);
}

void FileReplacement::RefuseWhatMayNotBeReplaced() {
    const GuardedFile* bbs_file =
        old_ ? GuardedFileWithIdentity({static_cast<std::uint64_t>(old_->st_dev),
                                        static_cast<std::uint64_t>(old_->st_ino)})
             : nullptr;
    if (bbs_file) {
        throw Error(Cause("cannot write " + rules_.role, name_,
                          "it is " + bbs_file->what + ", which marfin only reads") +
                    rules_.note);
    }
    if (!old_) return;
    bool regular = S_ISREG(old_->st_mode);
    if (!regular && rules_.refuse_other_than_regular) {
        throw Error(Cause("cannot write " + rules_.role, name_, "not a regular file"));
    }
    if (regular && rules_.refuse_write_protected && (old_->st_mode & 0222) == 0) {
        throw Error(Cause("cannot replace " + rules_.role, name_,
                          "it is write-protected (no write permission for anyone)"));
    }
    RefuseWhatIsNotOurs();
}

void FileReplacement::RefuseWhatIsNotOurs() {
    constexpr std::size_t kMostOldText = 1 << 20;
    const std::string& ours = rules_.ours_begins_with;
    if (ours.empty() || !old_ || !S_ISREG(old_->st_mode) || old_->st_size == 0) return;
    OpenedAt opened = OpenAt(Directory(), at_.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, path_);
    if (opened.error) FailPrepare(opened.error, "cannot read ");
    File old(opened.fd, name_, rules_.role, static_cast<std::uint64_t>(old_->st_size));
    if (!SameFile(StatusOfDescriptor(opened.fd), *old_)) FailPrepare(ENOENT, "cannot read ");
    old_text_ = old.ReadToEnd(kMostOldText);
    if (old_text_.compare(0, ours.size(), ours) == 0) return;
    throw Error(Cause("cannot replace " + rules_.role, name_,
                      "it does not begin as the " + rules_.role + " marfin writes does ('" +
                          Printable(ours.substr(0, ours.find_last_not_of(' ') + 1)) +
                          "'), so marfin did not write it: name a file of its own") +
                rules_.note);
}

void FileReplacement::RefuseWhereNoNewFileMayBeMade() const {
    // In a sticky directory only the file's owner, the directory's owner and root may put
    // another file in its place.
    uid_t run_user = RunUser();
    if (old_ && run_user != 0 && old_->st_uid != run_user) {
        std::optional<struct stat> dir = StatusAt(Directory(), ".", directory_);
        if (dir && (dir->st_mode & S_ISVTX) != 0 && dir->st_uid != run_user) {
            throw Error(Cause("cannot replace " + rules_.role, name_,
                              "it is " + UserName(old_->st_uid) + "'s, in the sticky directory '" +
                                  Printable(directory_) + "', where " + UserName(run_user) +
                                  " may not replace it") +
                        rules_.note);
        }
    }
}

void FileReplacement::OpenNewFile() {
    RefuseWhereNoNewFileMayBeMade();
    OpenedAt opened = OpenAt(Directory(), ".", O_TMPFILE | O_WRONLY, name_);
    if (opened.error == 0) {
        way_ = Way::Unnamed;
        (void)Lock(opened.fd, false);
        file_.emplace(opened.fd, name_, rules_.role);
        return;
    }
    if (NoUnnamedFiles(opened.error)) return OpenNamedFile();
    FailToMakeNewFile(opened.error);
}

void FileReplacement::FailToMakeNewFile(int errno_value) const {
    if (old_ && MayNotWriteThere(errno_value)) {
        throw Error(Cause("cannot replace " + rules_.role, name_,
                          UserName(RunUser()) + " may not write in its directory '" +
                              Printable(directory_) + "', where the new " + rules_.role +
                              " is made before it takes the old one's place") +
                    rules_.note);
    }
    FailPrepare(errno_value);
}

std::string FileReplacement::RandomTemporaryName() const {
    return rules_.temporary_prefix + RandomPart();
}

std::string FileReplacement::InDirectory(const std::string& name) const {
    return directory_ + "/" + name;
}

void FileReplacement::FailNoTemporaryName(const std::string& taken) const {
    throw Error(Cause("cannot give the new " + rules_.role + " a temporary name", taken,
                      "File exists, as did the " + std::to_string(kTemporaryNameTries - 1) +
                          " other random names tried"));
}

void FileReplacement::OpenNamedFile() {
    way_ = Way::Named;
    std::string tried;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string name = RandomTemporaryName();
        tried = InDirectory(name);
        OpenedAt opened =
            OpenAt(Directory(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, tried);
        if (opened.error == EEXIST) continue;
        if (opened.error) FailToMakeNewFile(opened.error);
        temporary_.Take(Directory(), name, tried);
        file_.emplace(opened.fd, name_, rules_.role);
        // Another run's clean-up may have found the name before the lock was held: then it
        // is gone, and another name is taken.
        std::optional<struct stat> own = StatusOfDescriptor(opened.fd);
        bool locked = Lock(opened.fd, true);
        if (!locked || (own && SameFile(StatusAt(Directory(), name, tried), *own))) return;
        temporary_.clear();
        file_.reset();
    }
    FailNoTemporaryName(tried);
}

File FileReplacement::OpenInPlace(int rename_error) {
    OpenedAt opened = OpenAt(Directory(), at_.name, O_RDWR | O_NOFOLLOW | O_NONBLOCK, path_);
    if (opened.error && rename_error) {
        throw Error(
            SystemCause("cannot put the new " + rules_.role + " in place of", name_, rename_error));
    }
    if (opened.error) FailPrepare(opened.error, "cannot write ");
    std::optional<struct stat> st = StatusOfDescriptor(opened.fd);
    File file(opened.fd, name_, rules_.role, st ? static_cast<std::uint64_t>(st->st_size) : 0);
    // The file walked to, and no other put in its place since.
    if (!st || !SameFile(old_, *st)) FailPrepare(ENOENT, "cannot write ");
    return file;
}

void FileReplacement::RemoveLeftovers() const {
    std::optional<DirectoryListing> listing = ListDirectoryAt(Directory(), directory_);
    if (!listing) return;  // this user may not read the directory
    uid_t run_user = RunUser();
    for (const auto& [entry, kind] : *listing) {
        if (kind == EntryKind::Other || !IsTemporaryName(entry, rules_.temporary_prefix)) continue;
        if (entry == temporary_.name) continue;
        std::string text = InDirectory(entry);
        // A killed run's temporary name is its file's only name.
        std::optional<struct stat> st = StatusAt(Directory(), entry, text);
        if (!st || !S_ISREG(st->st_mode) || st->st_uid != run_user || st->st_nlink != 1) continue;
        RemoveIfUnlocked(Directory(), entry, text, *st);
    }
}

void FileReplacement::Write(std::string_view bytes) {
    if (rules_.rewrite_in_place) held_.append(bytes);
    if (way_ != Way::InPlace) file_->Write(bytes);
}

void FileReplacement::Commit() {
    if (way_ == Way::InPlace) {
        RewriteInPlace(held_);
    } else {
        KeepOwnerAndMode();
        file_->Sync();
        if (way_ == Way::Unnamed) GiveName();
        if (!temporary_.empty()) PutInPlace();
        if (file_) file_->Close();  // lets the lock go once the temporary name is gone
    }
    // The new file is in place, but only a synced directory keeps it there through a
    // power cut: a failure here is the run's failure, the file being new all the same.
    if (int e = SyncDirectoryAt(Directory(), directory_)) {
        throw Error(SystemCause("cannot sync the directory of " + rules_.role, name_, e));
    }
}

void FileReplacement::KeepOwnerAndMode() {
    if (!old_ || !S_ISREG(old_->st_mode)) return;  // a new file: 0666 less the umask, made so
    std::string action = "cannot set the owner and permissions of " + rules_.role;
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Chown, name_)) throw Error(SystemCause(action, name_, e));
    // The owner and group where this user may give them (root may; others may keep a
    // group they belong to), so that whoever read the old file can read the new one.
    int fd = file_->Descriptor();
    if (::fchown(fd, old_->st_uid, old_->st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), old_->st_gid);
    }
    if (::fchmod(fd, old_->st_mode & 07777) != 0) throw Error(SystemCause(action, name_, errno));
}

int FileReplacement::LinkAs(const std::string& name, const std::string& text) {
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Link, text)) return e;
    int fd = file_->Descriptor();
    if (::linkat(fd, "", Directory(), name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // Without the capability for AT_EMPTY_PATH the descriptor is named through /proc.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), Directory(), name.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

void FileReplacement::GiveName() {
    // A file made for the first time takes its name at once; one that replaces another
    // takes a temporary name first, and the rename then swaps it in whole.
    auto fail = [&](int e) {
        throw Error(SystemCause("cannot give the new " + rules_.role + " its name", name_, e));
    };
    if (!old_) {
        int e = LinkAs(at_.name, path_);
        if (e == 0) return;
        if (e != EEXIST) fail(e);
    }
    std::string tried;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string name = RandomTemporaryName();
        tried = InDirectory(name);
        int e = LinkAs(name, tried);
        if (e == 0) {
            temporary_.Take(Directory(), name, tried);
            return;
        }
        if (e != EEXIST) fail(e);
    }
    FailNoTemporaryName(tried);
}

void FileReplacement::PutInPlace() {
    int e = RenameFileAt(Directory(), temporary_.name, at_.name, temporary_.text);
    if (e == 0) {
        temporary_.clear();
        return;
    }
    bool regular = old_ && S_ISREG(old_->st_mode);
    if (!OnlyInPlace(e) || !rules_.rewrite_in_place || !regular) {
        throw Error(SystemCause("cannot put the new " + rules_.role + " in place of", name_, e));
    }
    // A bind-mounted file: the old file takes the new text itself.
    if (int removed = RemoveFileAt(Directory(), temporary_.name, temporary_.text)) {
        throw Error(SystemCause("cannot remove temporary file", temporary_.text, removed));
    }
    temporary_.clear();
    file_.emplace(OpenInPlace(e));
    RewriteInPlace(held_);
}

void FileReplacement::RewriteInPlace(std::string_view text) {
    File& file = *file_;
    std::uint64_t old_length = file.SizeAtOpen();
    std::uint64_t new_length = text.size();
    // The old text the new one covers, put back should a write fail.
    std::string covered = ReadStart(file, std::min(old_length, new_length));
    auto put_back = [&] {
        try {
            file.WriteAt(0, covered);
            file.Truncate(old_length);
        } catch (const std::exception&) {
            // The cause of the first failure is the one reported.
        }
    };
    std::string_view over_old = text;
    bool reserved = file.Reserve(new_length);  // a full disk shows here, nothing written yet
    try {
        if (!reserved && new_length > old_length) {
            // No way to set the room aside: the part past the old end is written first, so
            // that a full disk stops the rewrite before a byte of the old text changes.
            file.WriteAt(old_length, text.substr(static_cast<std::size_t>(old_length)));
            over_old = text.substr(0, static_cast<std::size_t>(old_length));
        }
        file.WriteAt(0, over_old);
        if (new_length < old_length) file.Truncate(new_length);
    } catch (...) {
        put_back();
        throw;
    }
    file.Sync();
    file.Close();
}

}  // namespace marfin::platform
