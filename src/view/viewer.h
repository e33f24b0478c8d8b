// What marfin-view does with its command line: shows a report on the terminal, writes its
// web page (with the mail history's trends), the history's bulletins or its CSV export,
// and says how that ended in its exit status.
#pragma once

#include <cstddef>
#include <cstdio>

namespace marfin::view {

// The largest report taken: a report of the largest board is under 1 MiB, and a larger
// file is refused before it is read, so that memory stays bounded.
constexpr std::size_t kLargestReport = 16 << 20;

// Runs marfin-view with its arguments, writing to out and err; returns the exit status:
// 0, 1 with one cause line, 74 when out could not be written, or 128 plus the number of a
// stop signal (the handlers set by platform::CatchStopSignals) after cleaning up.
int RunViewer(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace marfin::view
