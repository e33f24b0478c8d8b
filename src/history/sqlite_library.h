// The SQLite library, loaded the first time the history is used: a run without a history
// never loads it, so it costs such a run nothing. Only the functions below are resolved.
#pragma once

#include <sqlite3.h>

namespace marfin::history {

// Every SQLite function the history calls, as X(name) for sqlite3_name.
#define MARFIN_SQLITE_FUNCTIONS(X)                                                         \
    X(libversion_number)                                                                   \
    X(open_v2)                                                                             \
    X(close_v2)                                                                            \
    X(busy_timeout)                                                                        \
    X(extended_result_codes)                                                               \
    X(db_readonly)                                                                         \
    X(get_autocommit) X(errmsg) X(errstr) X(extended_errcode) X(system_errno) X(exec)      \
        X(prepare_v2) X(finalize) X(reset) X(step) X(bind_int64) X(bind_text) X(bind_blob) \
            X(column_type) X(column_int64) X(column_text) X(column_blob) X(column_bytes)   \
                X(last_insert_rowid) X(progress_handler) X(create_function_v2)   \
                    X(value_text) X(value_bytes) X(value_int64) X(result_text) X(result_error)    \
                        X(db_config) X(file_control) X(aggregate_context) X(result_blob)

struct SqliteLibrary {
#define MARFIN_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    MARFIN_SQLITE_FUNCTIONS(MARFIN_SQLITE_MEMBER)
#undef MARFIN_SQLITE_MEMBER
};

// The oldest SQLite the history's statements run on: JSON built in, with its ->> operator
// (a recording passes a list of ids as one JSON text; the step from schema version 1
// unpacks its JSON texts), came with 3.38.0.
constexpr int kOldestSqlite = 3038000;

// The loaded library (libsqlite3.so.0). A library that is missing, lacks a function or is
// older than kOldestSqlite throws Error in the history's section; the next call tries again.
const SqliteLibrary& Sqlite();

}  // namespace marfin::history
