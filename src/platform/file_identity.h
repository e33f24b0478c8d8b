// Which file a name reaches: its device and inode, so that two names for one file (another
// letter case, a link, another path) are known as one. The BBS's own files are kept in a
// list that every write of a report is checked against.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marfin::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path reaches, symbolic links followed; nothing when no file
// is there. links, when given, receives the file's number of hard links.
std::optional<FileIdentity> IdentityOf(const std::string& path, std::uint64_t* links = nullptr);

// The directory part of a path ("." for a bare file name).
std::string DirectoryOf(const std::string& path);

// The file a name stands for: each symbolic link on the way replaced by what it names,
// relative targets taken from the link's own directory, up to 40 of them (error is then
// set to ELOOP). A dangling link gives the name a file is to be created under. found
// receives the file's status when there is one.
std::string FollowLinks(const std::string& name, std::optional<struct stat>& found, int& error);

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

}  // namespace marfin::platform
