// A thin SQLite file layer over the system's own ("unix"): before each operation on a
// database or journal file it asks the fault seam, and fails the operation as SQLite's
// own would on that errno. No shared memory: the history never uses a write-ahead log.
#include "history/sqlite_vfs.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "common/error.h"
#include "history/sqlite_library.h"
#include "platform/file.h"

namespace marfin::history {

namespace {

using platform::FileOp;

// Per thread: a stop signal noted by the seam and not yet taken, whether one was noted
// (further operations then go through unasked, so that SQLite's rollback can finish),
// and the errno value of the last injected fault.
thread_local std::exception_ptr pending_stop;
thread_local bool stop_noted = false;
// Set by Ask and left standing by later operations that succeed, so it holds the last fault until
// TakeSeamFailure or ClearSeamFailure zeroes it.
thread_local int injected_errno = 0;

// Looked up once. MakeVfs calls this before our layer is registered, so the default found here is
// the system's layer and never ours, which would forward to itself.
sqlite3_vfs* Base() {
    static sqlite3_vfs* base = Sqlite().vfs_find(nullptr);
    return base;
}

// The seam's answer for an operation on path: 0, or the errno it is to fail with.
int Ask(FileOp op, const char* path) {
    if (stop_noted) return 0;
    try {
        int fault = platform::InjectedFault(op, path ? path : "");
        // The answer may carry kShortWrite on top of an errno. The flag is stripped from what is
        // remembered but stays in the result, where Write looks for it: ENOSPC with the flag is
        // remembered as plain ENOSPC.
        if (fault != 0) injected_errno = fault & ~platform::kShortWrite;
        return fault;
    } catch (...) {
        // SQLite's C code calls these functions, and an exception must not unwind through it. It
        // is parked here and the operation fails as if interrupted; whoever called SQLite fetches
        // it with TakeSeamFailure.
        pending_stop = std::current_exception();
        stop_noted = true;
        injected_errno = EINTR;
        return EINTR;
    }
}

// Our file: SQLite's view of it, the path it was opened under, then the base layer's file.
struct SeamFile {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, and Of casts it
    // straight back to a SeamFile.
    sqlite3_file base;
    // Borrowed, not copied: SQLite keeps the name given to xOpen valid until the file is closed.
    // Null for a temporary file, which Ask turns into an empty path.
    const char* path;
    // The base layer's file lies directly behind this struct in the same allocation. With 8-byte
    // pointers the struct takes 16 bytes, so the inner file starts at offset 16; szOsFile in
    // MakeVfs reserves the room for both.
    sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

SeamFile* Of(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file); }

// Closes without asking the seam, so no fault can keep the inner file open. SQLite owns the memory
// of both parts, so nothing is freed here.
int Close(sqlite3_file* file) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xClose(inner);
}

int Read(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    if (Ask(FileOp::Read, Of(file)->path) != 0) return SQLITE_IOERR_READ;
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xRead(inner, into, amount, offset);
}

int Write(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    int fault = Ask(FileOp::Write, Of(file)->path);
    sqlite3_file* inner = Of(file)->Inner();
    // A short write leaves real damage behind, as a disk filling up midway would: of 4096 bytes
    // the first 2048 reach the file, then the call fails. The result of this half write does not
    // matter, since the next line reports failure anyway.
    if (fault & platform::kShortWrite) inner->pMethods->xWrite(inner, from, amount / 2, offset);
    // Ask has just set injected_errno for this very fault. A full disk has its own SQLite code;
    // any other errno becomes a plain write error.
    if (fault != 0) return injected_errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return inner->pMethods->xWrite(inner, from, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (Ask(FileOp::Truncate, Of(file)->path) != 0) return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xTruncate(inner, size);
}

int Sync(sqlite3_file* file, int flags) {
    // On a fault the base layer's sync is not called at all, so data written before may not have
    // reached the disk.
    if (Ask(FileOp::Sync, Of(file)->path) != 0) return SQLITE_IOERR_FSYNC;
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xSync(inner, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (Ask(FileOp::Probe, Of(file)->path) != 0) return SQLITE_IOERR_FSTAT;
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xFileSize(inner, size);
}

// Locking goes to the base layer unasked, as do the calls from here to DeviceCharacteristics:
// neither a fault nor a stop can arise in them.
int Lock(sqlite3_file* file, int level) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xLock(inner, level);
}

int Unlock(sqlite3_file* file, int level) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xUnlock(inner, level);
}

int CheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xCheckReservedLock(inner, reserved);
}

int FileControl(sqlite3_file* file, int op, void* argument) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xFileControl(inner, op, argument);
}

int SectorSize(sqlite3_file* file) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xSectorSize(inner);
}

int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* inner = Of(file)->Inner();
    return inner->pMethods->xDeviceCharacteristics(inner);
}

// Version 1 of the methods: without shared memory SQLite cannot enter WAL mode.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    SeamFile* ours = Of(file);
    // SQLite calls xClose after xOpen, even a failed one, whenever pMethods is set. Clearing it
    // first means that an open refused by the seam is not followed by a Close on an inner file
    // that was never opened.
    ours->base.pMethods = nullptr;
    ours->path = name;
    // Temporary files have no name and are opened unasked; their later reads and writes do ask,
    // with an empty path.
    if (name != nullptr && Ask(FileOp::Open, name) != 0) return SQLITE_CANTOPEN;
    sqlite3_file* inner = ours->Inner();
    int result = Base()->xOpen(Base(), name, inner, flags, out_flags);
    // Follows the inner file rather than the result: if the base layer left methods set, even on
    // failure, SQLite must call our Close so that the inner one is closed too.
    if (inner->pMethods != nullptr) ours->base.pMethods = &kMethods;
    return result;
}

int Delete(sqlite3_vfs*, const char* name, int sync_directory) {
    // A fault leaves the file in place. Once a stop is noted Ask returns 0, so a rollback can
    // still delete its journal.
    if (Ask(FileOp::Remove, name) != 0) return SQLITE_IOERR_DELETE;
    return Base()->xDelete(Base(), name, sync_directory);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    // On a fault the result is left unset; SQLite has only the error code to go by.
    if (Ask(FileOp::Probe, name) != 0) return SQLITE_IOERR_ACCESS;
    return Base()->xAccess(Base(), name, flags, result);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Base()->xFullPathname(Base(), name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name) { return Base()->xDlOpen(Base(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Base()->xDlError(Base(), size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Base()->xDlSym(Base(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { Base()->xDlClose(Base(), handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Base()->xRandomness(Base(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Base()->xSleep(Base(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Base()->xCurrentTime(Base(), now); }
// The base layer knows nothing of injected faults; their errno comes from TakeSeamFailure.
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return Base()->xGetLastError(Base(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return Base()->xCurrentTimeInt64(Base(), now);
}

constexpr char kName[] = "marfin-history";

sqlite3_vfs* MakeVfs() {
    // Static because SQLite keeps the pointer it is given at registration and links the struct
    // into its own list.
    static sqlite3_vfs vfs{};
    // Version 2 is the first with xCurrentTimeInt64; the system call hooks of version 3 are not
    // offered.
    vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file: our struct plus whatever the base layer
    // needs behind it.
    vfs.szOsFile = static_cast<int>(sizeof(SeamFile)) + Base()->szOsFile;
    vfs.mxPathname = Base()->mxPathname;
    vfs.zName = kName;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return &vfs;
}

}  // namespace

// The name to pass when opening a connection. Registration happens on the first call; if it
// throws, the once_flag stays unset and the next call tries again.
const char* HistoryVfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The 0 keeps the system's layer the default, so only connections that ask for this one by
        // name go through the seam.
        if (int result = Sqlite().vfs_register(MakeVfs(), 0); result != SQLITE_OK) {
            throw Error(Section::History, Cause("cannot set up the SQLite file layer", kName,
                                                Sqlite().errstr(result)));
        }
    });
    return kName;
}

// Hands over the calling thread's failure and empties it, so one stop is not reported twice.
// stop_noted stays set on purpose: operations go on unasked until ClearSeamFailure.
SeamFailure TakeSeamFailure() {
    SeamFailure failure{pending_stop, injected_errno};
    pending_stop = nullptr;
    injected_errno = 0;
    return failure;
}

// Resets all three, which makes the seam be asked again on this thread after a stop. Calling it
// before SQLite has finished rolling back would expose the rollback to new faults.
void ClearSeamFailure() {
    pending_stop = nullptr;
    stop_noted = false;
    injected_errno = 0;
}

}  // namespace marfin::history
