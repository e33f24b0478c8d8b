// Test helpers: a scratch directory that is the current directory while a test runs,
// and whole-file reads and writes of raw bytes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace marfin::test {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
// What was written to a temporary file (std::tmpfile), read from its start; it is closed.
std::string ReadAndClose(std::FILE* file);
bool Exists(const std::filesystem::path& path);

// Gives path and everything below it to user uid (its group the same number), links
// themselves and not what they name: a board another user runs as their own. Needs root.
void GiveTo(const std::filesystem::path& path, int uid);

// The sorted names of the files in a directory, subdirectories as "name/".
std::string Listing(const std::filesystem::path& dir);

// Every file and directory below dir by its path relative to dir, for "nothing changed": a
// regular file with its bytes, anything else as not one; with kModeAndTime also each one's
// mode and modification time (not followed through a symbolic link).
enum class SnapshotDetail { kBytes, kModeAndTime };
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir,
                                            SnapshotDetail detail = SnapshotDetail::kBytes);

// An expected cause with "{here}" standing for what a cause line adds to a relative name
// that is not found: the current directory it was looked for from.
std::string WithHere(std::string_view cause);

// Where two byte strings first differ, for a readable failure message.
std::string FirstDifference(std::string_view expected, std::string_view actual);

}  // namespace marfin::test
