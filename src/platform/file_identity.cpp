// Device and inode of a name, and the list of files the run must not write.
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace marfin::platform {

namespace {

struct Guarded {
    GuardedFile file;
    std::optional<FileIdentity> identity;  // when it was named
};

std::vector<Guarded>& GuardedList() {
    static std::vector<Guarded> files;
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
    GuardedList().clear();
    for (GuardedFile& file : files) {
        std::optional<FileIdentity> identity = IdentityOf(file.path);
        GuardedList().push_back({std::move(file), identity});
    }
}

const GuardedFile* GuardedFileAt(const std::string& path) {
    std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) return nullptr;
    for (const Guarded& guarded : GuardedList()) {
        // Looked up again on a match: the file named may have gone, and its inode with it.
        if (guarded.identity == identity && IdentityOf(guarded.file.path) == identity) {
            return &guarded.file;
        }
    }
    return nullptr;
}

}  // namespace marfin::platform
