// Device and inode of a name, the rule for the symbolic links a run may follow to a
// file, and the list of files the run must not write.
#include "platform/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "platform/file.h"

namespace marfin::platform {

namespace {

std::vector<GuardedFile>& GuardedList() {
    static std::vector<GuardedFile> files;
    return files;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    std::optional<struct stat> st = StatusOf(path, Links::Follow);
    if (!st) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st->st_dev),
                        static_cast<std::uint64_t>(st->st_ino)};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

bool AnyoneMayWriteAndSticky(const struct stat& dir) {
    return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::string LinkRefusal(const FollowedLink& link, const std::optional<struct stat>& found) {
    uid_t run_user = RunUser();
    if (link.owner == run_user) return {};
    // The owner's name is looked up only for a refusal.
    auto whose = [&link] {
        return UserName(link.owner) + "'s link to '" + Printable(link.names) + "'";
    };
    if (AnyoneMayWriteAndSticky(link.directory) && link.directory.st_uid != link.owner) {
        return Cause("cannot follow symbolic link", link.path,
                     whose() + ", in the sticky directory '" + Printable(DirectoryOf(link.path)) +
                         "' that anyone may write to, of " + UserName(link.directory.st_uid) +
                         "; a link there is followed only when it is the run's user's or "
                         "the directory owner's");
    }
    // Root's link grants nothing: root may write wherever it leads.
    if (link.owner == 0) return {};
    if (!found) {
        return Cause("cannot follow symbolic link", link.path,
                     whose() +
                         ", where no file is; another user's link is never followed "
                         "to create a file");
    }
    if (found->st_uid != link.owner) {
        return Cause("cannot follow symbolic link", link.path,
                     whose() + ", a file of " + UserName(found->st_uid) +
                         "; another user's link is followed only to that user's own file");
    }
    return {};
}

void GuardFiles(std::vector<GuardedFile> files) {
    for (GuardedFile& file : files) {
        if (!file.identity) file.identity = IdentityOf(file.path);
    }
    GuardedList() = std::move(files);
}

const GuardedFile* GuardedFileAt(const std::string& path) {
    std::optional<FileIdentity> identity = IdentityOf(path);
    return identity ? GuardedFileWithIdentity(*identity) : nullptr;
}

const GuardedFile* GuardedFileWithIdentity(const FileIdentity& identity) {
    for (const GuardedFile& file : GuardedList()) {
        // Looked up again on a match: the file named may have gone, and its inode with it.
        if (file.identity == identity && IdentityOf(file.path) == identity) return &file;
    }
    return nullptr;
}

}  // namespace marfin::platform
