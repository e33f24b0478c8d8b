// A thin SQLite file layer over the system's own: before each operation on a file it asks
// the fault seam, and fails the operation as SQLite's own would on that errno; what the
// system would have said is the errno value SQLite then asks the layer for.
#include "support/sqlite_fault_layer.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/fault_seam.h"

namespace marfin::test {

namespace {

using platform::FileOp;

// The errno value of the last injected fault, for SQLite's question after a failure.
thread_local int injected_errno = 0;

sqlite3_vfs* Base() {
    static sqlite3_vfs* base = sqlite3_vfs_find("unix");
    return base;
}

// The seam's answer for an operation on path: 0, or the errno it is to fail with (with
// platform::kShortWrite for a write of half its bytes). A stop signal reaches the history's
// statements as it does in the programs, through their progress handler, not through here.
int Ask(FileOp op, const char* path) {
    int fault = platform::InjectedFault(op, path ? path : "");
    if (fault != 0) injected_errno = fault & ~platform::kShortWrite;
    return fault;
}

// Our file: SQLite's view of it, the path it was opened under, then the base layer's file.
struct SeamFile {
    sqlite3_file base;
    const char* path;
    sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

SeamFile* Of(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file); }
const sqlite3_io_methods& InnerMethods(sqlite3_file* file) { return *Of(file)->Inner()->pMethods; }

int Close(sqlite3_file* file) { return InnerMethods(file).xClose(Of(file)->Inner()); }

int Read(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    if (Ask(FileOp::Read, Of(file)->path) != 0) return SQLITE_IOERR_READ;
    return InnerMethods(file).xRead(Of(file)->Inner(), into, amount, offset);
}

int Write(sqlite3_file* file, const void* from, int amount, sqlite3_int64 offset) {
    int fault = Ask(FileOp::Write, Of(file)->path);
    sqlite3_file* inner = Of(file)->Inner();
    if (fault & platform::kShortWrite) InnerMethods(file).xWrite(inner, from, amount / 2, offset);
    if (fault != 0) return injected_errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return InnerMethods(file).xWrite(inner, from, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (Ask(FileOp::Truncate, Of(file)->path) != 0) return SQLITE_IOERR_TRUNCATE;
    return InnerMethods(file).xTruncate(Of(file)->Inner(), size);
}

int Sync(sqlite3_file* file, int flags) {
    if (Ask(FileOp::Sync, Of(file)->path) != 0) return SQLITE_IOERR_FSYNC;
    return InnerMethods(file).xSync(Of(file)->Inner(), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (Ask(FileOp::Probe, Of(file)->path) != 0) return SQLITE_IOERR_FSTAT;
    return InnerMethods(file).xFileSize(Of(file)->Inner(), size);
}

int Lock(sqlite3_file* file, int level) {
    return InnerMethods(file).xLock(Of(file)->Inner(), level);
}
int Unlock(sqlite3_file* file, int level) {
    return InnerMethods(file).xUnlock(Of(file)->Inner(), level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    return InnerMethods(file).xCheckReservedLock(Of(file)->Inner(), reserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    return InnerMethods(file).xFileControl(Of(file)->Inner(), op, argument);
}
int SectorSize(sqlite3_file* file) { return InnerMethods(file).xSectorSize(Of(file)->Inner()); }
int DeviceCharacteristics(sqlite3_file* file) {
    return InnerMethods(file).xDeviceCharacteristics(Of(file)->Inner());
}

// The write-ahead log's shared memory and the memory map, as the base layer does them.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** at) {
    return InnerMethods(file).xShmMap(Of(file)->Inner(), region, size, extend, at);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return InnerMethods(file).xShmLock(Of(file)->Inner(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { InnerMethods(file).xShmBarrier(Of(file)->Inner()); }
int ShmUnmap(sqlite3_file* file, int delete_flag) {
    return InnerMethods(file).xShmUnmap(Of(file)->Inner(), delete_flag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** at) {
    return InnerMethods(file).xFetch(Of(file)->Inner(), offset, amount, at);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* at) {
    return InnerMethods(file).xUnfetch(Of(file)->Inner(), offset, at);
}

const sqlite3_io_methods kMethods = {3,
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
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    SeamFile* ours = Of(file);
    ours->base.pMethods = nullptr;
    ours->path = name;
    if (name != nullptr && Ask(FileOp::Open, name) != 0) return SQLITE_CANTOPEN;
    sqlite3_file* inner = ours->Inner();
    int result = Base()->xOpen(Base(), name, inner, flags, out_flags);
    if (inner->pMethods != nullptr) ours->base.pMethods = &kMethods;
    return result;
}

int Delete(sqlite3_vfs*, const char* name, int sync_directory) {
    if (Ask(FileOp::Remove, name) != 0) return SQLITE_IOERR_DELETE;
    return Base()->xDelete(Base(), name, sync_directory);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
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
// What the system said of the last failure: the injected errno value, when there was one.
int GetLastError(sqlite3_vfs*, int size, char* out) {
    if (injected_errno != 0) return injected_errno;
    return Base()->xGetLastError(Base(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return Base()->xCurrentTimeInt64(Base(), now);
}

sqlite3_vfs* MakeLayer() {
    static sqlite3_vfs layer{};
    layer.iVersion = 2;
    layer.szOsFile = static_cast<int>(sizeof(SeamFile)) + Base()->szOsFile;
    layer.mxPathname = Base()->mxPathname;
    layer.zName = "marfin-test-faults";
    layer.xOpen = Open;
    layer.xDelete = Delete;
    layer.xAccess = Access;
    layer.xFullPathname = FullPathname;
    layer.xDlOpen = DlOpen;
    layer.xDlError = DlError;
    layer.xDlSym = DlSym;
    layer.xDlClose = DlClose;
    layer.xRandomness = Randomness;
    layer.xSleep = Sleep;
    layer.xCurrentTime = CurrentTime;
    layer.xGetLastError = GetLastError;
    layer.xCurrentTimeInt64 = CurrentTimeInt64;
    return &layer;
}

}  // namespace

void UseSqliteFaultLayer() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (sqlite3_vfs_register(MakeLayer(), 1) != SQLITE_OK) {
            throw std::runtime_error("cannot make the tests' fault layer SQLite's default");
        }
    });
}

}  // namespace marfin::test
