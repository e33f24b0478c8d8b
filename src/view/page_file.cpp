// Temporary file, sync and rename for the web page.
#include "view/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/error.h"
#include "platform/file.h"

namespace marfin::view {

namespace {

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t ModeForNewFile() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a page path names: the target of a symbolic link (followed to its end, a
// relative target taken from the link's directory), else the path itself.
std::string FileNamedBy(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path file = path;
    std::error_code error;
    for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(file, error)); ++links) {
        fs::path target = fs::read_symlink(file, error);
        if (error) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file.string();
}

// The old page's owner and group, as far as this user may give them.
void KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

void ReplacePage(const std::string& page_path, std::string_view page) {
    const std::string path = FileNamedBy(page_path);
    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        throw Error(Cause("cannot write web page", path, "not a regular file"));
    }
    std::string temporary = DirectoryOf(path) + "/.marfin-page.XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw Error(SystemCause("cannot write web page", path, errno));
    platform::File file(fd, path, "web page");  // causes name the page, not the temporary file
    try {
        file.Write(page);
        if (exists) KeepOwner(fd, old);
        if (::fchmod(fd, exists ? (old.st_mode & 07777) : ModeForNewFile()) != 0) {
            throw Error(SystemCause("cannot set the permissions of web page", path, errno));
        }
        file.Sync();
        file.Close();
        if (int e = platform::RenameFile(temporary, path)) {
            throw Error(SystemCause("cannot put the new web page in place of", path, e));
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    (void)platform::SyncDirectory(DirectoryOf(path));
}

}  // namespace marfin::view
