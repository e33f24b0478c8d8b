// Case-insensitive name lookup, one path component at a time.
#include "platform/dos_name.h"

#include <sys/stat.h>

#include <optional>

#include "common/bytes.h"
#include "platform/file.h"

namespace marfin::platform {

namespace {

// The entry of directory dir whose name equals component but for letter case; the first
// in byte order when several do, so the choice never depends on the directory's order.
// A directory that is missing, no directory, or not readable has none.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view component) {
    std::string directory = dir.empty() ? "." : dir;
    std::optional<struct stat> st = StatusOf(directory, Links::Follow);
    if (!st || !S_ISDIR(st->st_mode)) return std::nullopt;
    std::optional<DirectoryListing> listing = ListDirectory(directory);
    if (!listing) return std::nullopt;
    std::optional<std::string> best;
    for (const auto& [name, kind] : *listing) {
        if (EqualsIgnoringAsciiCase(name, component) && (!best || name < *best)) best = name;
    }
    return best;
}

}  // namespace

std::string ResolveDosName(std::string_view name) {
    std::string resolved;
    bool matching = true;  // once a component is missing, the rest is kept as written
    std::size_t pos = 0;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        resolved = "/";
        pos = 1;
    }
    while (pos <= name.size()) {
        std::size_t sep = name.find_first_of("/\\", pos);
        std::size_t end = sep == std::string_view::npos ? name.size() : sep;
        std::string_view component = name.substr(pos, end - pos);
        if (!component.empty()) {
            if (!resolved.empty() && resolved.back() != '/') resolved += '/';
            std::string dir = resolved;
            std::string exact = resolved + std::string(component);
            if (!matching || component == "." || component == ".." || NameExists(exact)) {
                resolved = exact;
            } else if (auto found = FindIgnoringCase(dir, component)) {
                resolved = dir + *found;
            } else {
                resolved = exact;
                matching = false;
            }
        }
        if (sep == std::string_view::npos) break;
        pos = sep + 1;
    }
    // A name ending in a separator names a directory; keep the mark.
    if (!name.empty() && (name.back() == '/' || name.back() == '\\') && !resolved.empty() &&
        resolved.back() != '/') {
        resolved += '/';
    }
    return resolved;
}

}  // namespace marfin::platform
