// history_sample: writes the generated sample history (see sample_history.h) into a new
// file, for the web page's browser test and its screenshot.
//
// history_sample FILE [DAYS [LAST [--hostile]]]: DAYS days (60) up to LAST (2026-12-23);
// exit status 0, or 1 with the cause on standard error.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "sample_history.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--hostile")) {
        std::fprintf(stderr, "usage: history_sample FILE [DAYS [YYYY-MM-DD [--hostile]]]\n");
        return 2;
    }
    marfin::bench::SampleShape shape;
    if (argc > 2) shape.days = std::atoi(argv[2]);
    std::optional<marfin::history::Date> last =
        argc > 3 ? marfin::history::ParseDate(argv[3]) : shape.last;
    if (!last || shape.days < 1) {
        std::fprintf(stderr, "history_sample: DAYS must be 1 or more and LAST a date\n");
        return 2;
    }
    shape.last = *last;
    shape.hostile = argc == 5;
    try {
        marfin::bench::WriteSampleHistory(argv[1], shape);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "history_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
