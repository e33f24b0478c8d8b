// SQLite calls with their failures turned into the history's cause lines.
#include "history/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <exception>

#include "common/error.h"
#include "history/sqlite_vfs.h"

namespace marfin::history {

namespace {

// Whether the file's header marks it for a write-ahead log (bytes 18 and 19 are 2), a mode
// a sysop can set by hand and which this file layer cannot open: it needs shared memory.
bool InWalMode(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char header[20] = {};
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    return got == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 &&
           (header[18] == 2 || header[19] == 2);
}

}  // namespace

Database::Database(std::string path, int flags) : sqlite_(Sqlite()), path_(std::move(path)) {
    const char* vfs = HistoryVfsName();
    int result = sqlite_.open_v2(path_.c_str(), &db_,
                                 flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, vfs);
    if (result != SQLITE_OK) {
        if (db_ == nullptr) {
            throw Error(Section::History, Cause(action_, path_, "out of memory while opening it"));
        }
        // The connection is closed only after the cause is taken from it.
        try {
            Fail(result);
        } catch (...) {
            sqlite_.close_v2(db_);
            throw;
        }
    }
    sqlite_.extended_result_codes(db_, 1);
}

Database::~Database() { sqlite_.close_v2(db_); }

void Database::SetBusyTimeout(std::chrono::milliseconds timeout) {
    busy_timeout_ = timeout;
    sqlite_.busy_timeout(db_, static_cast<int>(timeout.count()));
}

void Database::Execute(const char* sql) {
    int result = sqlite_.exec(db_, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
}

std::string Database::Reason(int result) const {
    SeamFailure seam = TakeSeamFailure();
    if (seam.stop) std::rethrow_exception(seam.stop);
    if (seam.errno_value != 0) return std::strerror(seam.errno_value);
    int primary = result & 0xFF;
    if (primary == SQLITE_BUSY) {
        auto tenths = busy_timeout_.count() / 100;
        return "another program holds its lock, and kept it longer than the busy timeout (" +
               std::to_string(tenths / 10) +
               (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s)";
    }
    if (result == SQLITE_READONLY_DBMOVED) {
        return "the file was moved or removed after it was opened";
    }
    if (result == SQLITE_READONLY_ROLLBACK) {
        return "a recording that was cut short left its rollback journal beside it, which only "
               "a program that may write the history can roll back (the next run of marfin "
               "with this history does)";
    }
    if (primary == SQLITE_NOTADB) return "it is not an SQLite database";
    if (primary == SQLITE_CANTOPEN && InWalMode(path_)) {
        return "it is in WAL journal mode, which needs shared memory (and fails on a network "
               "share): switch it back with sqlite3 '" +
               Printable(path_) + "' 'PRAGMA journal_mode=DELETE'";
    }
    int system = sqlite_.system_errno(db_);
    if (system != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                        primary == SQLITE_FULL || primary == SQLITE_READONLY)) {
        return std::strerror(system);
    }
    return sqlite_.errmsg(db_);
}

void Database::Fail(int result) const {
    last_failure_ = result;
    std::string reason = Reason(result);
    throw Error(Section::History, Cause(action_, path_, reason));
}

void Database::Refuse(std::string_view reason) const {
    throw Error(Section::History, Cause(action_, path_, reason));
}

Statement::Statement(Database& database, std::string_view sql) : database_(database) {
    int result = database_.Library().prepare_v2(database_.Handle(), sql.data(),
                                                static_cast<int>(sql.size()), &statement_, nullptr);
    if (result != SQLITE_OK) database_.Fail(result);
}

Statement::~Statement() { database_.Library().finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
    int result = database_.Library().bind_int64(statement_, index, value);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    int result = database_.Library().bind_text(statement_, index, text.data(),
                                               static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const unsigned char> bytes) {
    int result = database_.Library().bind_blob(statement_, index, bytes.data(),
                                               static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    if (result != SQLITE_OK) database_.Fail(result);
    return *this;
}

bool Statement::Step() {
    int result = database_.Library().step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    database_.Library().reset(statement_);
    database_.Fail(result);
}

void Statement::Run() {
    while (Step()) {
    }
    Reset();
}

void Statement::Reset() { database_.Library().reset(statement_); }

std::int64_t Statement::Int(int column) const {
    return database_.Library().column_int64(statement_, column);
}

std::string Statement::Text(int column) const { return std::string(TextView(column)); }

std::string_view Statement::TextView(int column) const {
    const unsigned char* text = database_.Library().column_text(statement_, column);
    int size = database_.Library().column_bytes(statement_, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::string Statement::Blob(int column) const {
    const void* bytes = database_.Library().column_blob(statement_, column);
    int size = database_.Library().column_bytes(statement_, column);
    if (bytes == nullptr) return {};
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

bool Statement::IsNull(int column) const {
    return database_.Library().column_type(statement_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& database) : database_(database) {
    database_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // A failed statement may have ended the transaction already (SQLite rolls back after a
    // full disk or an I/O error); what is left is rolled back here, its failure aside.
    if (open_ && database_.InTransaction()) {
        database_.Library().exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        TakeSeamFailure();
    }
}

void Transaction::Commit() {
    database_.Execute("COMMIT");
    open_ = false;
}

ReadTransaction::ReadTransaction(Database& database) : database_(database) {
    database_.Execute("BEGIN");
}

ReadTransaction::~ReadTransaction() {
    if (database_.InTransaction()) {
        const SqliteLibrary& sqlite = database_.Library();
        sqlite.exec(database_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
        if (database_.InTransaction()) {
            sqlite.exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        TakeSeamFailure();
    }
}

}  // namespace marfin::history
