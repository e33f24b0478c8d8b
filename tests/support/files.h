// Test helpers: a scratch directory that is the current directory while a test runs,
// and whole-file reads and writes of raw bytes.
#pragma once

#include <filesystem>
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
bool Exists(const std::filesystem::path& path);

// The sorted names of the files in a directory, subdirectories as "name/".
std::string Listing(const std::filesystem::path& dir);

// An expected cause with "{here}" standing for what a cause line adds to a relative name
// that is not found: the current directory it was looked for from.
std::string WithHere(std::string_view cause);

// Where two byte strings first differ, for a readable failure message.
std::string FirstDifference(std::string_view expected, std::string_view actual);

}  // namespace marfin::test
