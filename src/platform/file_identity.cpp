// Device and inode of a name, and the list of files the run must not write.
#include "platform/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace marfin::platform {

namespace {

std::vector<GuardedFile>& GuardedList() {
    static std::vector<GuardedFile> files;
    return files;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path, std::uint64_t* links) {
    std::optional<struct stat> st = StatusOf(path, Links::Follow);
    if (!st) return std::nullopt;
    if (links) *links = static_cast<std::uint64_t>(st->st_nlink);
    return FileIdentity{static_cast<std::uint64_t>(st->st_dev),
                        static_cast<std::uint64_t>(st->st_ino)};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FollowLinks(const std::string& name, std::optional<struct stat>& found, int& error) {
    constexpr int kMostLinksFollowed = 40;
    std::string path = name;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::optional<struct stat> st = StatusOf(path, Links::DoNotFollow);
        if (!st) return path;
        if (!S_ISLNK(st->st_mode)) {
            found = st;
            return path;
        }
        std::string link(static_cast<std::size_t>(st->st_size) + 256, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return path;  // the open after this says why
        link.resize(static_cast<std::size_t>(n));
        path = link.empty() || link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    error = ELOOP;
    return path;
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
