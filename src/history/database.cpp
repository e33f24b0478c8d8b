// SQLite calls with their failures turned into the history's cause lines.
#include "history/database.h"

#include <algorithm>
#include <cstring>

#include "common/error.h"
#include "platform/stop_signal.h"

namespace marfin::history {

namespace {

// SQLite asks whether to go on every this many instructions of its virtual machine.
constexpr int kStepsBetweenAsks = 1000;

// The settings of a connection to a file that anyone may have made, each (option, value).
constexpr int kDistrust[][2] = {
    {SQLITE_DBCONFIG_DEFENSIVE, 1},
    {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
};

}  // namespace

// A stop signal breaks off the call running, and so does its work limit.
int Database::Ask(void* database) {
    if (platform::StopRequested()) return 1;
    auto* self = static_cast<Database*>(database);
    return ++self->asks_ > self->most_asks_ ? 1 : 0;
}

Database::Database(std::string path, int flags, const std::string& file_name)
    : sqlite_(Sqlite()), path_(std::move(path)) {
    const std::string& opened = file_name.empty() ? path_ : file_name;
    int result = sqlite_.open_v2(opened.c_str(), &db_,
                                 flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, nullptr);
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
    sqlite_.progress_handler(db_, kStepsBetweenAsks, Ask, this);
    for (const auto& [option, value] : kDistrust) {
        int now = -1;
        if (sqlite_.db_config(db_, option, value, &now) != SQLITE_OK || now != value) {
            sqlite_.close_v2(db_);
            throw Error(Section::History,
                        Cause(action_, path_,
                              "the SQLite library refuses the settings for a file that anyone "
                              "may have made"));
        }
    }
}

Database::~Database() { sqlite_.close_v2(db_); }

void Database::SetBusyTimeout(std::chrono::milliseconds timeout) {
    busy_timeout_ = timeout;
    sqlite_.busy_timeout(db_, static_cast<int>(timeout.count()));
}

void Database::SetWorkLimitForItsSize() {
    Statement pages(*this, "PRAGMA page_count");
    std::int64_t count = pages.Step() ? pages.Int(0) : 0;
    SetWorkLimit(
        std::min(kMostWorkLimit, kLeastWorkLimit + kWorkPerPage * std::min(count, kMostWorkLimit)));
}

void Database::Execute(const char* sql) {
    int result = TryExecute(sql);
    if (result != SQLITE_OK) Fail(result);
}

int Database::TryExecute(const char* sql) {
    StartCall();
    return sqlite_.exec(db_, sql, nullptr, nullptr, nullptr);
}

void Database::AddFunction(const char* name, int arguments, Function function) {
    int result = sqlite_.create_function_v2(db_, name, arguments,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                            nullptr, function, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
}

void Database::AddAggregate(const char* name, int arguments, Function step, Final final) {
    int result = sqlite_.create_function_v2(db_, name, arguments, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                            nullptr, nullptr, step, final, nullptr);
    if (result != SQLITE_OK) Fail(result);
}

std::string Database::Reason(int result) const {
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
    if (primary == SQLITE_INTERRUPT && asks_ > most_asks_) {
        return "a statement on it was broken off after " +
               std::to_string(most_asks_ * kStepsBetweenAsks) +
               " steps of SQLite's, far more than any history this program writes needs";
    }
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
        primary == SQLITE_READONLY) {
        if (int system = LastSystemError()) return std::strerror(system);
    }
    return sqlite_.errmsg(db_);
}

// What the system said of the failing call: the errno value SQLite's file layer kept for
// the history or its journal, whichever failed, or else the one SQLite took as the
// connection's (which a commit's failure does not set: a file grown past `ulimit -f`
// would read "disk I/O error", not "File too large").
int Database::LastSystemError() const {
    int kept = 0;
    if (sqlite_.file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &kept) == SQLITE_OK && kept)
        return kept;
    sqlite3_file* journal = nullptr;
    if (sqlite_.file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK &&
        journal != nullptr && journal->pMethods != nullptr &&
        journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &kept) == SQLITE_OK &&
        kept) {
        return kept;
    }
    return sqlite_.system_errno(db_);
}

void Database::Fail(int result) const {
    if (result == SQLITE_INTERRUPT) platform::ThrowIfStopRequested();
    last_reason_ = Reason(result);
    throw Error(Section::History, Cause(action_, path_, last_reason_));
}

void Database::Refuse(std::string_view reason) const {
    throw Error(Section::History, Cause(action_, path_, reason));
}

std::int64_t AddMessages(std::int64_t a, std::int64_t b, const Database& database,
                         std::string_view what) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        database.Refuse("the messages of " + std::string(what) + " add up past 64 bits");
    }
    return sum;
}

Statement::Statement(Database& database, std::string_view sql) : database_(database) {
    database_.StartCall();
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
    database_.StartCall();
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
    if (open_) End();
}

void Transaction::Commit() {
    // A stop that came during the last statement ends the transaction here, before it is
    // committed; one that comes while SQLite writes the commit waits for it.
    platform::ThrowIfStopRequested();
    try {
        database_.Execute("COMMIT");
    } catch (const Error&) {
        End();
        throw;
    }
    open_ = false;
}

void Transaction::End() {
    open_ = false;
    // A failed statement may have ended the transaction already (SQLite rolls back after a
    // full disk or an I/O error); what is left is rolled back here, its failure aside.
    if (database_.InTransaction()) database_.TryExecute("ROLLBACK");
    // A commit that failed at its last step, the rollback journal's removal, leaves the
    // journal hot, and a reader that may not write the history could not read it until
    // the next run rolled it back: one look at the file now, while this connection may
    // write it, has SQLite roll it back at once.
    database_.TryExecute("SELECT 1 FROM sqlite_schema LIMIT 1");
}

ReadTransaction::ReadTransaction(Database& database) : database_(database) {
    database_.Execute("BEGIN");
}

ReadTransaction::~ReadTransaction() {
    if (database_.InTransaction()) {
        database_.TryExecute("COMMIT");
        if (database_.InTransaction()) database_.TryExecute("ROLLBACK");
    }
}

}  // namespace marfin::history
