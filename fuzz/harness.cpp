// Fuzz harness helpers.
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace marfin::fuzz {

std::vector<std::string> Split(std::string_view input, std::size_t parts) {
    constexpr std::string_view kCut = "\n--8<--\n";
    std::vector<std::string> out;
    // Stops one short of the limit, so the last piece keeps any further cuts: with parts 2, three
    // pieces' worth of input gives the first piece and the other two still joined.
    while (out.size() + 1 < parts) {
        auto at = input.find(kCut);
        if (at == std::string_view::npos) break;
        out.emplace_back(input.substr(0, at));
        input.remove_prefix(at + kCut.size());
    }
    out.emplace_back(input);
    // Pads with empty strings, so callers may index every piece up to parts - 1.
    out.resize(parts);
    return out;
}

void FreshWorkingDirectory() {
    static std::filesystem::path dir;
    if (dir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "marfin-fuzz-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern is read only afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        // Registered after dir is constructed, so it runs before dir is destroyed.
        std::atexit([] { std::filesystem::remove_all(dir); });
    }
    std::filesystem::current_path(dir);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(entry.path());
    }
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace marfin::fuzz
