// Unnamed file, sync, link and rename for the reports; rewriting in place where the
// report's directory does not allow a replacement.
#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/error.h"
#include "platform/dos_name.h"
#include "platform/file_identity.h"

namespace marfin::report {

namespace {

using platform::FileOp;
using platform::InjectedFault;

// A temporary name that every file system takes, an 8.3 name among them, fixed for each
// report so that one left by a killed run is found and replaced by the next.
std::string TemporaryName(const std::string& directory, const std::string& path) {
    std::uint32_t hash = 2166136261u;  // FNV-1a of the report's own name
    for (char c : path.substr(path.rfind('/') + 1))
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char name[16];
    std::snprintf(name, sizeof name, "~MF%05X", static_cast<unsigned>(hash & 0xFFFFF));
    return directory + "/" + name;
}

// Failures that mean "not here", not "not at all": the directory may not be changed, or
// the name is a mount point or on another file system.
bool DirectoryRefuses(int e) { return e == EACCES || e == EPERM || e == EBUSY || e == EXDEV; }

// The file system has no unnamed files.
bool NoUnnamedFiles(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

// Returns the descriptor or minus the errno value; the seam is asked about seam_path.
int OpenFile(const std::string& path, int flags, const std::string& seam_path) {
    if (int e = InjectedFault(FileOp::Open, seam_path)) return -e;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

}  // namespace

ReportFile::ReportFile(const std::string& report_base, std::string_view extension,
                       std::string_view role)
    : report_base_(report_base),
      target_(platform::ResolveDosName(report_base + std::string(extension))),
      role_(role) {
    int loop = 0;
    std::optional<struct stat> old;
    path_ = platform::FollowLinks(target_, old, loop);
    if (loop) FailCreate(loop);
    directory_ = platform::DirectoryOf(path_);
    temporary_ = TemporaryName(directory_, path_);
    if (old) {
        old_ = OldReport{old->st_mode & 07777, old->st_uid, old->st_gid, S_ISREG(old->st_mode),
                         old->st_nlink > 1};
    }
    std::string note = RunParameterNote(4, "report base", report_base_, false);
    if (const platform::GuardedFile* bbs_file = platform::GuardedFileAt(path_)) {
        throw Error(Cause("cannot write " + role_, target_,
                          "it is " + bbs_file->what + ", which marfin only reads") +
                    note);
    }
    if (MayWriteInPlace() && (old_->mode & 0222) == 0) {
        throw Error(Cause("cannot replace " + role_, target_,
                          "it is write-protected (no write permission for anyone)"));
    }
    file_.emplace(Open());
}

ReportFile::~ReportFile() {
    if (!committed_ && temporary_exists_) ::unlink(temporary_.c_str());
}

void ReportFile::FailCreate(int errno_value, const char* action) const {
    throw Error(SystemCause(action + role_, target_, errno_value) +
                (errno_value == ENOENT ? platform::NotFoundHint(target_) : "") +
                RunParameterNote(4, "report base", report_base_, false));
}

platform::File ReportFile::Open() {
    if (MayWriteInPlace() && old_->shared) return OpenInPlace();  // keeps every hard link
    way_ = Way::Unnamed;
    int fd = OpenFile(directory_, O_TMPFILE | O_WRONLY, target_);
    if (fd < 0 && NoUnnamedFiles(-fd)) {
        way_ = Way::Named;
        fd = OpenFile(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, temporary_);
        if (fd == -EEXIST && ::unlink(temporary_.c_str()) == 0) {  // left by a killed run
            fd = OpenFile(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, temporary_);
        }
        temporary_exists_ = fd >= 0;
    }
    if (fd < 0 && DirectoryRefuses(-fd) && MayWriteInPlace()) return OpenInPlace();
    if (fd < 0) FailCreate(-fd);
    return platform::File(fd, target_, role_);
}

platform::File ReportFile::OpenInPlace() {
    way_ = Way::InPlace;
    int fd = OpenFile(path_, O_WRONLY | O_NOFOLLOW, path_);
    if (fd < 0) FailCreate(-fd, "cannot write ");
    return platform::File(fd, target_, role_);
}

void ReportFile::Commit(std::string_view bytes) {
    if (way_ == Way::InPlace) {
        WriteInPlace(bytes);
    } else {
        file_->Write(bytes);
        KeepOwnerAndMode();
        file_->Sync();
        if (way_ == Way::Unnamed) {
            if (int e = GiveName()) {
                FallBackInPlace(bytes, "cannot give the new " + role_ + " its name", e);
                return Committed();
            }
        }
        file_->Close();
        if (temporary_exists_) {
            if (int e = platform::RenameFile(temporary_, path_)) {
                FallBackInPlace(bytes, "cannot put the new " + role_ + " in place of", e);
                return Committed();
            }
            temporary_exists_ = false;
        }
    }
    Committed();
}

void ReportFile::Committed() {
    committed_ = true;
    // The new report is in place, but only a synced directory keeps it there through a
    // power cut: a failure here is the run's failure, the report being new all the same.
    if (int e = platform::SyncDirectory(directory_)) {
        throw Error(SystemCause("cannot sync the directory of " + role_, target_, e));
    }
}

void ReportFile::KeepOwnerAndMode() {
    if (!old_ || !old_->regular) return;  // a new report: 0666 less the umask, made so
    int fd = file_->Descriptor();
    if (int e = InjectedFault(FileOp::Chown, target_)) {
        throw Error(SystemCause("cannot set the owner and permissions of " + role_, target_, e));
    }
    // The owner and group where this user may give them (root may; others may keep a
    // group they belong to), so the BBS can still read its report.
    if (::fchown(fd, old_->owner, old_->group) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), old_->group);
    }
    if (::fchmod(fd, old_->mode) != 0) {
        throw Error(
            SystemCause("cannot set the owner and permissions of " + role_, target_, errno));
    }
}

int ReportFile::LinkAs(const std::string& name) {
    if (int e = InjectedFault(FileOp::Link, name)) return e;
    int fd = file_->Descriptor();
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // Without the capability for AT_EMPTY_PATH the descriptor is named through /proc.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
}

int ReportFile::GiveName() {
    // A report made for the first time takes its name at once; one that replaces another
    // takes the temporary name first, and the rename then swaps it in whole.
    if (!old_) {
        int e = LinkAs(path_);
        if (e != EEXIST) return e;
    }
    int e = LinkAs(temporary_);
    if (e == EEXIST && ::unlink(temporary_.c_str()) == 0) e = LinkAs(temporary_);  // a killed run's
    temporary_exists_ = e == 0;
    return e;
}

void ReportFile::FallBackInPlace(std::string_view bytes, const std::string& action, int e) {
    if (temporary_exists_ && ::unlink(temporary_.c_str()) == 0) temporary_exists_ = false;
    if (!DirectoryRefuses(e) || !MayWriteInPlace()) throw Error(SystemCause(action, target_, e));
    // A sticky directory, a bind-mounted report: the old file takes the new text itself.
    int fd = OpenFile(path_, O_WRONLY | O_NOFOLLOW, path_);
    if (fd < 0) throw Error(SystemCause(action, target_, e));
    file_.emplace(fd, target_, role_);
    WriteInPlace(bytes);
}

void ReportFile::WriteInPlace(std::string_view bytes) {
    int fd = file_->Descriptor();
    if (int e = InjectedFault(FileOp::Truncate, target_)) {
        throw Error(SystemCause("cannot empty " + role_, target_, e));
    }
    if (::ftruncate(fd, 0) != 0) throw Error(SystemCause("cannot empty " + role_, target_, errno));
    file_->Write(bytes);
    file_->Sync();
    file_->Close();
}

}  // namespace marfin::report
