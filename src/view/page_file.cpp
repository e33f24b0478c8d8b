// Temporary file, sync and rename for the web page.
#include "view/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/error.h"
#include "platform/file.h"
#include "platform/file_identity.h"

namespace marfin::view {

namespace {

mode_t ModeForNewFile() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The old page's owner and group, as far as this user may give them.
void KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

void ReplacePage(const std::string& page_path, std::string_view page) {
    std::optional<struct stat> found;
    int loop = 0;  // a page does not refuse a chain of over 40 links: the last is replaced
    const std::string path = platform::FollowLinks(page_path, found, loop);
    struct stat old {};
    bool exists = found.has_value();
    if (exists) old = *found;
    if (exists && !S_ISREG(old.st_mode)) {
        throw Error(Cause("cannot write web page", path, "not a regular file"));
    }
    std::string temporary = platform::DirectoryOf(path) + "/.marfin-page.XXXXXX";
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
    (void)platform::SyncDirectory(platform::DirectoryOf(path));
}

}  // namespace marfin::view
