// marfin-view: shows a .BBS or .ANS report on a UTF-8 terminal as a BBS caller sees it.
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/file.h"
#include "view/preview.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(
            "Usage: marfin-view FILE\n"
            "Show a marfin report (.BBS or .ANS, code page 437) on a UTF-8 terminal as a\n"
            "BBS caller would see it. See marfin(1).\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 1;
    }
    try {
        std::string text =
            marfin::view::RenderForTerminal(marfin::platform::ReadWholeFile(argv[1], "report"));
        std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marfin-view: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 74;
}
