// Device and inode of a name, the symbolic links a run may follow to a file, and the
// list of files the run must not write.
#include "platform/file_identity.h"

#include <pwd.h>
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

// One symbolic link met on the way to a file.
struct Link {
    std::string path;
    uid_t owner;
    std::string names;  // the link's own text
};

bool AnyoneMayWriteAndSticky(const struct stat& dir) {
    return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

// Why the run may not follow link to the file found (or to none), or "".
std::string RefusalOf(const Link& link, const std::optional<struct stat>& found) {
    uid_t run_user = ::geteuid();
    if (link.owner == run_user) return {};
    // The owner's name is looked up only for a refusal.
    auto whose = [&link] {
        return UserName(link.owner) + "'s link to '" + Printable(link.names) + "'";
    };
    std::string directory = DirectoryOf(link.path);
    std::optional<struct stat> dir = StatusOf(directory, Links::Follow);
    if (dir && AnyoneMayWriteAndSticky(*dir) && dir->st_uid != link.owner) {
        return Cause("cannot follow symbolic link", link.path,
                     whose() + ", in the sticky directory '" + Printable(directory) +
                         "' that anyone may write to, of " + UserName(dir->st_uid) +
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

}  // namespace

FollowedName FollowLinks(const std::string& name) {
    constexpr int kMostLinksFollowed = 40;
    FollowedName followed;
    followed.path = name;
    std::vector<Link> links;
    for (;;) {
        std::optional<struct stat> st = StatusOf(followed.path, Links::DoNotFollow);
        if (st && !S_ISLNK(st->st_mode)) followed.status = st;
        if (!st || !S_ISLNK(st->st_mode)) break;
        if (links.size() == kMostLinksFollowed) {
            followed.error = ELOOP;
            return followed;
        }
        std::string text(static_cast<std::size_t>(st->st_size) + 256, '\0');
        ssize_t n = ::readlink(followed.path.c_str(), text.data(), text.size());
        if (n < 0) break;  // the open after this says why
        text.resize(static_cast<std::size_t>(n));
        links.push_back({followed.path, st->st_uid, text});
        followed.path =
            text.empty() || text[0] == '/' ? text : DirectoryOf(followed.path) + "/" + text;
    }
    for (const Link& link : links) {
        followed.refusal = RefusalOf(link, followed.status);
        if (!followed.refusal.empty()) break;
    }
    return followed;
}

std::string UserName(uid_t uid) {
    std::string text = "user " + std::to_string(uid);
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(4096, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name) {
        text += " (" + Printable(found->pw_name) + ")";
    }
    return text;
}

void GuardFiles(std::vector<GuardedFile> files) {
    for (GuardedFile& file : files) {
        if (!file.identity) file.identity = IdentityOf(file.path);
    }
    GuardedList() = std::move(files);
}

const GuardedFile* GuardedFileAt(const std::string& path) {
    std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) return nullptr;
    for (const GuardedFile& file : GuardedList()) {
        // Looked up again on a match: the file named may have gone, and its inode with it.
        if (file.identity == identity && IdentityOf(file.path) == identity) return &file;
    }
    return nullptr;
}

}  // namespace marfin::platform
