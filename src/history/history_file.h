// The history's files as SQLite will find them, looked at before it opens them by name:
// the history itself, its journals beside it (-journal, -wal, -shm) and every directory on
// the way, so that no other user can put a file there that SQLite would play back, follow
// or wait on. Every failure is the history's Error.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace marfin::history {

// For a writer (a run, marfin --check): the history's status when it is a regular file,
// or nothing where no file has the name and one can be made. Refused: a name that is no
// regular file; a history or journal of a user other than root and the run's, or one that
// another user may write; a journal name that is not a regular file; a directory on the
// way that another user could change, or a last directory another user may write; a link
// at the name that its rule does not follow.
std::optional<struct stat> CheckHistoryToWrite(const std::string& path);

// Once the file is known to be a history: this user may write it, and make the rollback
// journal in its directory.
void CheckHistoryWritable(const std::string& path);

// For a reader (marfin-view, which may read another user's history): the history must be
// a regular file, and each journal name nothing or a regular file, so that SQLite never
// waits on a FIFO there.
void CheckHistoryToRead(const std::string& path);

}  // namespace marfin::history
