// Which file a name reaches: its device and inode, so that two names for one file (another
// letter case, a link, another path) are known as one, and the symbolic links a run may
// follow to it. The BBS's own files are kept in a list that every write of a report is
// checked against.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/other_writers.h"

namespace marfin::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path reaches, symbolic links followed; nothing when no file
// is there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The directory part of a path ("." for a bare file name).
std::string DirectoryOf(const std::string& path);

// One symbolic link met on the way to a file: its name as causes show it, its owner, its
// own text, and the status of the directory it is in.
struct FollowedLink {
    std::string path;
    uid_t owner = 0;
    std::string names;
    struct stat directory {};
};

// Why the run may not follow link to what it leads to (found: nothing when no file is
// there), or "". A link is followed only where that grants nothing its owner does not
// already have: a link of the run's (effective) user is followed, and so is root's, since
// root may write wherever it leads; another user's link only to a file of that same user,
// and never to create a file; and in a sticky directory anyone may write to, only a link
// of the run's user or of the directory's owner (the kernel's protected_symlinks rule).
// The refusal is a cause naming the link, its owner and what it names.
std::string LinkRefusal(const FollowedLink& link, const std::optional<struct stat>& found);

// A file the run reads and must never write, and what the cause line calls it ("the
// conference configuration").
struct GuardedFile {
    std::string path;
    std::string what;
    std::optional<FileIdentity> identity = {};  // where known
};

// Names the files no write of this run may reach; replaces any earlier list. A file
// whose identity is not given is looked up.
void GuardFiles(std::vector<GuardedFile> files);

// The guarded file that path reaches, or null. A match is looked up again, so a file
// removed since it was named never matches.
const GuardedFile* GuardedFileAt(const std::string& path);
// The same for a file already open, by its identity.
const GuardedFile* GuardedFileWithIdentity(const FileIdentity& identity);

}  // namespace marfin::platform
