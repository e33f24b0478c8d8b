// Device and inode of a name, and the list of files the run must not write.
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace marfin::platform {

namespace {

std::vector<GuardedFile>& GuardedList() {
    static std::vector<GuardedFile> files;
    return files;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path, std::uint64_t* links) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (links) *links = static_cast<std::uint64_t>(st.st_nlink);
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
