// The history's SQLite files (the database and its rollback journal) go through the
// program's fault seam: a test fails any one of their opens, reads, writes, syncs,
// truncations or removals, and a stop signal ends the recording at its next file operation.
#pragma once

#include <exception>

namespace marfin::history {

// The name of the file layer the history opens its database with (registered on first use).
const char* HistoryVfsName();

// What the file layer saw during the last SQLite call that failed on this thread, taken
// once: a stop signal's error, to be thrown in place of SQLite's own, or the errno value of
// an injected fault (0 for none).
struct SeamFailure {
    std::exception_ptr stop;
    int errno_value = 0;
};
SeamFailure TakeSeamFailure();

// Forgets what was noted on this thread, so that the next operation asks the seam again
// (a stop once noted lets every later operation through until then).
void ClearSeamFailure();

}  // namespace marfin::history
