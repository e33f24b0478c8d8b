// The file layer: every open, read, write, sync, rename and remove of the program, every
// look at a name (stat) and every directory read goes through here. Each one is a place
// where a run may be broken off (a stop signal that has arrived is thrown before it), and in
// a test build the failure seam (fault_seam.h) can make any one of them fail.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/byte_source.h"

namespace marfin::platform {

// How a call of the platform layer fails, one rule for all of it:
// - A failure the caller judges (a name that may be missing, a directory this user may not
//   write, a name another run has taken) is returned as the C library's errno value: an int,
//   0 when the call did its work, or a struct's error field beside what the call found (a
//   walk's also carries a refusal, a cause the caller may add to, beside it).
// - A look-up returns std::nullopt for a name no file has, or a way it cannot be reached.
// - Any other failure throws Error, its cause "<action> '<value>': <reason>" with the C
//   library's text for the reason, in the section in force.
// No call returns a negative errno value or leaves errno for its caller to read.

// The writing modes never follow a symbolic link: what the program writes (tally and
// work files) is always a plain file of its own directory.
enum class OpenMode {
    Read,       // existing regular file, read only
    ReadWrite,  // read and write; a missing file is created empty
    Write,      // write only; a missing file is created empty, an existing one kept
};

// An open file. What the cause line calls it ("tally file") is given at open and named
// in every error. Closed when it goes out of scope.
class File : public ByteSource {
public:
    static File Open(const std::string& path, OpenMode mode, std::string_view role);
    // What Open(path, ReadWrite or Write, role) of a file it must make would meet, with
    // nothing made (a dry run): a name there that is no regular file, or a directory this
    // user may not make a file in. Throws the Error the open would throw.
    static void CheckCreate(const std::string& path, std::string_view role);
    // Wraps a descriptor made elsewhere (a temporary file).
    File(int fd, std::string path, std::string role, std::uint64_t size_at_open = 0);
    File(File&& other) noexcept;
    File& operator=(File&&) = delete;
    ~File() override;

    std::size_t Read(char* into, std::size_t size) override;
    void Write(std::string_view bytes);
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Cuts the file to length bytes.
    void Truncate(std::uint64_t length);
    // Sets disk space aside for the first length bytes without changing the file's length,
    // so that writing them cannot run out of room; false where the file system cannot.
    bool Reserve(std::uint64_t length);
    std::uint64_t SizeAtOpen() const { return size_at_open_; }
    // Everything from the current position to the end of the file; of a file longer than
    // most bytes, only its first most + 1 (the caller sees it is too long).
    std::string ReadToEnd(std::size_t most = std::numeric_limits<std::size_t>::max() - 1);
    void Sync();
    void Close();  // reports a failing close
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    [[noreturn]] void Fail(std::string_view action, int errno_value) const;
    // Writes bytes at offset, or at the file's position when there is none.
    void WriteBytes(std::optional<std::uint64_t> offset, std::string_view bytes);

    int fd_;
    std::uint64_t size_at_open_;  // a hint for reading the whole file in one call
    std::string path_;
    std::string role_;
};

// The whole content of a regular file.
std::string ReadWholeFile(const std::string& path, std::string_view role);

// What a name is: its status, symbolic links followed or not, or nothing when no file has
// that name (or a directory on the way is missing, is no directory or may not be
// searched). A failure to look, such as an I/O error, throws Error: a name that could not
// be looked up is never taken for a missing one.
enum class Links { Follow, DoNotFollow };
std::optional<struct stat> StatusOf(const std::string& path, Links links);

// The file probe: true exactly for an existing regular file.
bool FileExists(const std::string& path);

// True when anything (a file, a directory, a link, dangling or not) has this name.
bool NameExists(const std::string& path);

// Whether this user (the effective one) may do mode (W_OK, X_OK, ...) with path: 0, or the
// errno value that says why not.
int AccessFor(const std::string& path, int mode);

// What one reading of a directory says of each name in it: a regular file, something
// else (a directory, a device, ...), or a name the file probe must look at (a symbolic
// link, or a file system that does not say).
enum class EntryKind { RegularFile, Other, AskTheProbe };
using DirectoryListing = std::unordered_map<std::string, EntryKind>;

// The names in a directory, or nothing when this user may not read it. A directory that
// fails while it is read (an I/O error) throws Error: a listing is never cut short.
std::optional<DirectoryListing> ListDirectory(const std::string& path);

// Returns 0 or the errno value of the failure.
int RemoveFile(const std::string& path);
// What RemoveFile(path) would meet, with nothing removed (a dry run): 0, or the errno value
// of no file there, of a directory this user may not change, or of a sticky one where the
// file is another's.
int CheckRemoveFile(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);
int SyncDirectory(const std::string& path);

// The same on a directory held open (an O_PATH descriptor, or AT_FDCWD): the directory
// itself, or names in it, never a name looked up again from elsewhere. text is the name
// the fault seam and the causes know.
std::optional<DirectoryListing> ListDirectoryAt(int directory, const std::string& text);
int RemoveFileAt(int directory, const std::string& name, const std::string& text);
int RenameFileAt(int directory, const std::string& from, const std::string& to,
                 const std::string& text);
int SyncDirectoryAt(int directory, const std::string& text);
// Whether this user (the effective one) may do mode with name in directory ("." for the
// directory itself): 0, or the errno value that says why not.
int AccessAt(int directory, const std::string& name, int mode, const std::string& text);
// What name in directory is, not followed, or nothing when no file has the name; a failure
// to look throws Error.
std::optional<struct stat> StatusAt(int directory, const std::string& name,
                                    const std::string& text);
// Opens name in directory with flags (O_CLOEXEC and O_NOCTTY added; a new file gets mode 0666
// less the umask): the descriptor, which the caller then owns, or the errno value.
struct OpenedAt {
    int fd = -1;
    int error = 0;
};
OpenedAt OpenAt(int directory, const std::string& name, int flags, const std::string& text);

// What the cause line adds when a name is not found: that drive letters mean nothing
// here, or from which directory a relative name was looked up; nothing for an absolute
// name.
std::string NotFoundHint(std::string_view path);

// The current directory's absolute name, or "(unknown)".
std::string CurrentDirectoryName();

}  // namespace marfin::platform
