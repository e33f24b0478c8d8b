// Scratch directories and raw file access for tests.
#include "support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace marfin::test {

// Gives a test a fresh directory to work in and the means to fill, read and compare files there.
// The constructor remembers the current directory and moves into the new one, so relative names
// land in it until the destructor moves back and deletes it. The current directory belongs to the
// whole process, so nested scratch directories must end in reverse order. Snapshot and the reading
// helpers go through ReadBytes, and failures to read or write are thrown as exceptions.
ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "marfin-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer and the result is read back from pattern.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // A test may have taken away its own rights to the directory; without them the removal could
    // not list or unlink its entries. Errors are dropped here because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    // A bare file name has no parent, and there is then nothing to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, which leaves the stream in a failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the fail bit on bytes, which is not consulted, so the
    // result is an empty string.
    bytes << in.rdbuf();  // in blocks: a byte at a time is slow under the sanitizers
    return std::move(bytes).str();
}

std::string ReadAndClose(std::FILE* file) {
    std::string text;
    // Besides going back to the start, this is the repositioning C requires between writing to a
    // stream and reading from it.
    std::rewind(file);
    char block[4096];
    while (std::size_t n = std::fread(block, 1, sizeof block, file)) text.append(block, n);
    std::fclose(file);
    return text;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    // The link itself is examined, so a dangling symbolic link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    // Directory iteration has no defined order; sorting makes the result comparable with a fixed
    // string such as "a b/ c".
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

void GiveTo(const std::filesystem::path& path, int uid) {
    auto give = [uid](const std::filesystem::path& one) {
        if (::lchown(one.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0) {
            throw std::runtime_error("cannot give " + one.string() + " to user " +
                                     std::to_string(uid));
        }
    };
    give(path);
    // A link to a directory stops here, and the iterator below does not descend through links
    // either, so nothing outside the tree changes hands.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        give(entry.path());
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir,
                                            SnapshotDetail detail) {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::string what;
        if (detail == SnapshotDetail::kModeAndTime) {
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) != 0) {
                throw std::runtime_error("cannot lstat " + entry.path().string());
            }
            // The numbers are for comparing, not reading: the mode is decimal and the nanoseconds
            // are not padded. A 0644 file with bytes "abc", at 100 s and 5 ns, becomes "33188
            // 100.5 file abc".
            what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " ";
        }
        // This test follows links, so a link to a regular file is recorded with its target's
        // bytes, though the mode and time above are the link's own.
        what += entry.is_regular_file() ? "file " + ReadBytes(entry.path()) : "not a file";
        all[entry.path().lexically_relative(dir).string()] = what;
    }
    return all;
}

std::string FirstDifference(std::string_view expected, std::string_view actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    if (i == expected.size() && i == actual.size()) return "identical";
    std::ostringstream out;
    // Lines are counted in expected: for "ab\ncd" against "ab\ncX" the offset is 4, one newline
    // precedes it, and the line is 2.
    std::size_t line =
        static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + i, '\n')) + 1;
    out << "first difference at byte offset " << i << " (line " << line << "): expected ";
    auto show = [&out](std::string_view s, std::size_t at) {
        // When one text is a prefix of the other, the offset equals the shorter one's size and
        // that side shows as <end>.
        if (at >= s.size()) {
            out << "<end>";
            return;
        }
        out << '"';
        for (char byte : s.substr(at, 16)) {
            // Without the cast a byte such as 0xB3 could be negative and its shift would not give
            // a hex digit; here it prints as \xb3.
            auto c = static_cast<unsigned char>(byte);
            if (c >= 32 && c < 127)
                out << c;
            else
                out << "\\x" << std::hex << (c >> 4) << (c & 15) << std::dec;
        }
        out << '"';
    };
    show(expected, i);
    out << ", got ";
    show(actual, i);
    return out.str();
}

std::string WithHere(std::string_view cause) {
    std::string out(cause);
    // Taken at the time of the call, so the directory must already be the one the tested code ran
    // in.
    std::string here = " (looked for from the current directory '" +
                       std::filesystem::current_path().string() + "')";
    for (std::size_t at; (at = out.find("{here}")) != std::string::npos;) out.replace(at, 6, here);
    return out;
}

}  // namespace marfin::test
