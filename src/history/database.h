// One connection to the history's SQLite file, with its prepared statements and its
// transactions. Every failure becomes the history's Error, naming the file and the reason;
// a stop signal breaks off the statement running and ends it as the file layer would, and
// so does a call into SQLite that runs past its work limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "history/sqlite_library.h"

namespace marfin::history {

// What one call into SQLite (a statement's step, its preparation, a script) may take,
// counted in the asks between which SQLite runs a thousand instructions of its virtual
// machine: the least limit for any file (ten seconds or so of work), and more for each
// page of a large one, up to the most. The calls of a history this program writes take
// far less: under one ask per page on a year of a large board (its longest call), under
// two when a version-1 history is brought up to date.
constexpr std::int64_t kLeastWorkLimit = 1'000'000;
constexpr std::int64_t kWorkPerPage = 100;
constexpr std::int64_t kMostWorkLimit = 100'000'000;

class Database {
public:
    // Opens path with SQLite's open flags, through SQLite's own file layer, as a file that
    // anyone may have made: before the first statement, SQLite's defensive mode (no SQL
    // can corrupt the file on purpose), the file's schema not trusted (its views and
    // triggers call no function that has effects outside them) and no extension loading.
    // file_name, when given, is what SQLite opens in place of path (a URI, with
    // SQLITE_OPEN_URI); path is what causes name.
    Database(std::string path, int flags, const std::string& file_name = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return path_; }
    sqlite3* Handle() const { return db_; }
    const SqliteLibrary& Library() const { return sqlite_; }

    // How a failure from now on begins: "cannot record the run in history".
    void SetAction(std::string action) { action_ = std::move(action); }
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // Runs statements that return no rows.
    void Execute(const char* sql);
    // The same with SQLite's result code returned, not thrown: for what is done when a
    // transaction ends, whatever came before.
    int TryExecute(const char* sql);
    // Every call into SQLite begins here: the work limit counts from the call's start.
    void StartCall() { asks_ = 0; }
    // The work limit of each call from now on, in asks (kLeastWorkLimit unless set).
    void SetWorkLimit(std::int64_t asks) { most_asks_ = asks; }
    // The work limit for the file's size: kLeastWorkLimit, and kWorkPerPage for each of
    // its pages, up to kMostWorkLimit.
    void SetWorkLimitForItsSize();
    std::int64_t LastInsertId() const { return sqlite_.last_insert_rowid(db_); }
    bool InTransaction() const { return sqlite_.get_autocommit(db_) == 0; }

    // A function of the connection's SQL, for a step of the schema.
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    void AddFunction(const char* name, int arguments, Function function);
    // An aggregate function for this connection's own statements: step for each row, then
    // final once (also when the statement is broken off, to free what step kept).
    using Final = void (*)(sqlite3_context*);
    void AddAggregate(const char* name, int arguments, Function step, Final final);

    // Throws the Error for a failed SQLite call: a statement that a stop signal broke off
    // ends as the stop does; otherwise the cause names the file and why.
    [[noreturn]] void Fail(int result) const;
    // The reason the cause of the last call that failed gave ("" while none has).
    const std::string& LastReason() const { return last_reason_; }
    // Throws the Error for what the file holds: the current action, the file, the reason.
    [[noreturn]] void Refuse(std::string_view reason) const;

private:
    std::string Reason(int result) const;
    int LastSystemError() const;
    static int Ask(void* database);

    const SqliteLibrary& sqlite_;
    std::string path_;
    std::string action_ = "cannot open history";
    std::chrono::milliseconds busy_timeout_{0};
    mutable std::string last_reason_;
    std::int64_t asks_ = 0;  // of the call running
    std::int64_t most_asks_ = kLeastWorkLimit;
    sqlite3* db_ = nullptr;
};

// a + b, or the history's cause (the current action, the file, "the messages of <what> add
// up past 64 bits") when the sum leaves 64 bits: a total is never wrapped.
std::int64_t AddMessages(std::int64_t a, std::int64_t b, const Database& database,
                         std::string_view what);

// A prepared statement, bound by parameter number (from 1) and read by column (from 0).
class Statement {
public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const unsigned char> bytes);
    // Steps once: true when a row is there to be read.
    bool Step();
    // Steps to the end and resets, keeping the bindings.
    void Run();
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    // The column's text in place, valid until the next Step, Reset or read of the column.
    std::string_view TextView(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;

private:
    Database& database_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE: the write lock taken at once (waiting up to the busy timeout), so that
// two writers never meet half-way. Rolled back when it ends without Commit, or when Commit
// fails, with no hot journal left where SQLite can roll it back at once.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    void End();

    Database& database_;
    bool open_ = true;
};

// A read: every statement of a query sees the history as one writer left it.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& database);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& database_;
};

}  // namespace marfin::history
