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

// After a run created the history where no file was and could not make it whole: the file
// removed when it is still an empty regular file, quietly left otherwise (the failure that
// came first is the cause).
void RemoveEmptyHistory(const std::string& path);

// How the history stands for a reader that takes no lock and opens no journal (marfin
// --check, which reads the file as immutable): quiet when no program holds SQLite's write
// lock on it and no journal beside it holds anything, so that the file holds every
// recording committed; cut short when a rollback journal holds a recording that no
// program writes any more (the next writer rolls it back); in use when another program
// writes it now, or a write-ahead log holds what may not be in the file yet. Two looks that
// find it quiet and the file unchanged bracket a read that saw it whole.
struct LockFreeLook {
    enum class State { Quiet, CutShort, InUse } state = State::Quiet;
    std::optional<struct stat> file;  // the history's own status
};
LockFreeLook LookWithoutLocks(const std::string& path);
bool QuietAndUnchanged(const LockFreeLook& before, const LockFreeLook& after);

// For a reader (marfin-view, which may read another user's history): the history must be
// a regular file, and each journal name nothing or a regular file, so that SQLite never
// waits on a FIFO there.
void CheckHistoryToRead(const std::string& path);

}  // namespace marfin::history
