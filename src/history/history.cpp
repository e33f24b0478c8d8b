// Opening the history: the checks made before a run changes anything, and the schema
// created or brought up to date in the same transaction.
#include "history/history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/error.h"
#include "history/database.h"
#include "history/history_file.h"
#include "history/schema.h"
#include "platform/file.h"
#include "platform/file_identity.h"

namespace marfin::history {

namespace {

using platform::FileOp;

[[noreturn]] void Fail(std::string_view action, const std::string& path, std::string_view reason) {
    throw Error(Section::History, Cause(action, path, reason));
}

// The checks before a writer opens the file: the options, and what the name is.
std::optional<struct stat> CheckBeforeOpening(const std::string& path,
                                              const HistoryOptions& options) {
    if (options.retention_days < kLeastRetentionDays) {
        Fail(
            "history", path,
            "the retention period must be " + std::to_string(kLeastRetentionDays) + " day or more");
    }
    return CheckHistoryToWrite(path);
}

std::int64_t PragmaValue(Database& database, const char* pragma) {
    Statement statement(database, pragma);
    return statement.Step() ? statement.Int(0) : 0;
}

// The schema version the file is at (0: a new, empty file) when it is a marfin history
// this program can write, its schema exactly that version's; anything else fails, the file
// unchanged, before any of its tables is read.
int VersionOf(Database& database) {
    std::int64_t application = PragmaValue(database, "PRAGMA application_id");
    std::int64_t version = PragmaValue(database, "PRAGMA user_version");
    std::int64_t objects = PragmaValue(database, "SELECT count(*) FROM sqlite_schema");
    const std::string& path = database.Path();
    if (application == 0 && version == 0 && objects == 0) return 0;
    if (application != kApplicationId) {
        Fail("history", path, "it is an SQLite database, but not a marfin history");
    }
    if (version > SchemaVersion()) {
        Fail("history", path,
             "its schema is version " + std::to_string(version) +
                 ", newer than this marfin knows (" + std::to_string(SchemaVersion()) +
                 "): use the marfin that wrote it, or a later one");
    }
    if (version < 0) {
        Fail("history", path,
             "its schema version is " + std::to_string(version) + ", which no marfin writes");
    }
    CheckSchemaObjects(database, static_cast<int>(version));
    return static_cast<int>(version);
}

}  // namespace

History::History(std::unique_ptr<Database> database, const HistoryOptions& options, bool read_only)
    : database_(std::move(database)), options_(options), read_only_(read_only) {}
History::History(History&&) noexcept = default;
History& History::operator=(History&&) noexcept = default;
History::~History() = default;

const std::string& History::Path() const { return database_->Path(); }

History History::Open(const std::string& path, const HistoryOptions& options) {
    const std::string& name = path;
    std::optional<struct stat> existing = CheckBeforeOpening(name, options);
    auto database = std::make_unique<Database>(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    database->SetBusyTimeout(options.busy_timeout);
    database->Execute("PRAGMA synchronous = FULL;");
    if (existing) {
        // What the file is comes first, and needs only reading; then whether it can be
        // written, before the write lock is asked for.
        {
            ReadTransaction read(*database);
            VersionOf(*database);
        }
        CheckHistoryWritable(name);
    }
    // SQLite's foreign keys stay off, as they are by default: checking them at each of a
    // large board's rows would take longer than writing the rows, and the recording writes
    // them from the rows it has just looked up. Migrate checks them all at its end.
    Transaction transaction(*database);
    if (int version = VersionOf(*database); version < SchemaVersion()) {
        Migrate(*database, version, SchemaSteps());
    }
    transaction.Commit();
    return History(std::move(database), options, false);
}

CheckedHistory History::CheckToRecord(const std::string& path, const HistoryOptions& options) {
    CheckedHistory checked;
    if (!CheckBeforeOpening(path, options)) return checked;
    auto database = std::make_unique<Database>(path, SQLITE_OPEN_READONLY);
    database->SetBusyTimeout(options.busy_timeout);
    int version = 0;
    try {
        ReadTransaction read(*database);
        version = VersionOf(*database);
    } catch (const Error&) {
        // A journal left hot by a recording that was cut short: a run rolls it back when
        // it opens the history, so it stops no run, but the file cannot be read before.
        if (database->LastFailure() != SQLITE_READONLY_ROLLBACK) throw;
        checked.cut_short = true;
    }
    CheckHistoryWritable(path);
    if (!checked.cut_short && version == SchemaVersion()) {
        checked.history.emplace(History(std::move(database), options, true));
    }
    return checked;
}

History History::OpenToRead(const std::string& path, const HistoryOptions& options) {
    const std::string& name = path;
    CheckHistoryToRead(name);
    auto database = std::make_unique<Database>(name, SQLITE_OPEN_READONLY);
    database->SetBusyTimeout(options.busy_timeout);
    {
        ReadTransaction read(*database);
        int version = VersionOf(*database);
        if (version == 0) Fail("history", name, "it is empty: no run has been recorded in it");
        if (version < SchemaVersion()) {
            Fail("history", name,
                 "its schema is version " + std::to_string(version) +
                     ", older than this program reads: the next run of marfin with this "
                     "history brings it up to date");
        }
    }
    return History(std::move(database), options, true);
}

Coverage History::Covers() const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    Statement statement(
        *database_, "SELECT min(stamp), max(stamp), count(*), coalesce(sum(repeats), 0) FROM runs");
    Coverage coverage;
    if (statement.Step() && !statement.IsNull(0)) {
        coverage.first = StampDate(statement.Text(0));
        coverage.newest = StampDate(statement.Text(1));
        coverage.runs = statement.Int(2);
        coverage.repeats = statement.Int(3);
    }
    return coverage;
}

}  // namespace marfin::history
