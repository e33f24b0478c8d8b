// Loading libsqlite3.so.0 with the dynamic loader and resolving the history's functions.
#include "history/sqlite_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "common/error.h"

namespace marfin::history {

namespace {

constexpr char kLibraryName[] = "libsqlite3.so.0";

[[noreturn]] void Fail(const std::string& reason) {
    throw Error(Section::History, Cause("cannot load the SQLite library", kLibraryName, reason));
}

std::string VersionText(int number) {
    return std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + "." +
           std::to_string(number % 1000);
}

SqliteLibrary Load() {
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        Fail(std::string(why ? why : "not found") + " (Debian: apt-get install libsqlite3-0)");
    }
    SqliteLibrary library;
    auto resolve = [handle](auto& function, const char* name) {
        void* address = ::dlsym(handle, name);
        if (address == nullptr) Fail(std::string("it has no function ") + name);
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
    };
#define MARFIN_SQLITE_RESOLVE(name) resolve(library.name, "sqlite3_" #name);
    MARFIN_SQLITE_FUNCTIONS(MARFIN_SQLITE_RESOLVE)
#undef MARFIN_SQLITE_RESOLVE
    int version = library.libversion_number();
    if (version < kOldestSqlite) {
        Fail("it is version " + VersionText(version) + ", and the history needs " +
             VersionText(kOldestSqlite) + " or later");
    }
    return library;  // the handle stays open for the life of the process
}

}  // namespace

const SqliteLibrary& Sqlite() {
    // Loaded once, by the first caller; a load that throws is tried again by the next.
    static const SqliteLibrary library = Load();
    return library;
}

}  // namespace marfin::history
