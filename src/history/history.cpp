// Opening the history: the checks made before a run changes anything, and the schema
// created or brought up to date in the same transaction.
#include "history/history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/error.h"
#include "history/database.h"
#include "history/history_file.h"
#include "history/schema.h"
#include "history/window.h"
#include "platform/file.h"
#include "platform/file_identity.h"

namespace marfin::history {

namespace {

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
    database.SetWorkLimitForItsSize();
    return static_cast<int>(version);
}

}  // namespace

History::History(std::unique_ptr<Database> database, const HistoryOptions& options, bool read_only)
    : database_(std::move(database)), options_(options), read_only_(read_only) {
    AddConferenceSums(*database_);
}
History::History(History&&) noexcept = default;
History& History::operator=(History&&) noexcept = default;
History::~History() = default;

const std::string& History::Path() const { return database_->Path(); }

History History::Open(const std::string& path, const HistoryOptions& options) {
    const std::string& name = path;
    std::optional<struct stat> existing = CheckBeforeOpening(name, options);
    try {
        auto database =
            std::make_unique<Database>(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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
        // SQLite's foreign keys stay off, as they are by default: checking them at each of
        // a large board's rows would take longer than writing the rows, and the recording
        // writes them from the rows it has just looked up. Migrate checks them all at its
        // end.
        Transaction transaction(*database);
        if (int version = VersionOf(*database); version < SchemaVersion()) {
            Migrate(*database, version, SchemaSteps());
        }
        transaction.Commit();
        return History(std::move(database), options, false);
    } catch (...) {
        // A history this call created and could not make whole is removed again (its
        // transaction rolled back, it is empty), so that no empty file is left where there
        // was none.
        if (!existing) RemoveEmptyHistory(name);
        throw;
    }
}

namespace {

// The history as an SQLite URI that opens it immutable: no lock taken, no journal opened or
// rolled back, nothing written. Every byte but the unreserved ones is percent-encoded.
std::string ImmutableUri(const std::string& path) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (char c : path) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') ||
                          std::string_view("-._~/").find(c) != std::string_view::npos;
        if (unreserved) {
            uri += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

CheckedHistory History::CheckToRecord(const std::string& path, const HistoryOptions& options) {
    using State = LockFreeLook::State;
    CheckedHistory checked;
    if (!CheckBeforeOpening(path, options)) return checked;
    // Read as immutable, between two looks that find no writer and the file unchanged: a
    // check locks nothing, and SQLite opens no journal (root's would be given to the
    // history's owner) and rolls nothing back.
    LockFreeLook before = LookWithoutLocks(path);
    checked.cut_short = before.state == State::CutShort;
    checked.in_use = before.state == State::InUse;
    std::unique_ptr<Database> database;
    int version = 0;
    if (before.state == State::Quiet) {
        std::exception_ptr failed;
        try {
            database = std::make_unique<Database>(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                                  ImmutableUri(path));
            ReadTransaction read(*database);
            version = VersionOf(*database);
        } catch (const Error&) {
            failed = std::current_exception();
        }
        // What a writer that came meanwhile left half-way is no cause; the file as it is is.
        checked.in_use = !QuietAndUnchanged(before, LookWithoutLocks(path));
        if (failed && !checked.in_use) std::rethrow_exception(failed);
    }
    CheckHistoryWritable(path);
    if (database && !checked.in_use && version == SchemaVersion()) {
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

HistorySpan History::Span() const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    Statement statement(
        *database_, "SELECT min(stamp), max(stamp), count(*), coalesce(sum(repeats), 0) FROM runs");
    HistorySpan span;
    if (statement.Step() && !statement.IsNull(0)) {
        span.first = StampDate(statement.Text(0));
        span.newest = StampDate(statement.Text(1));
        span.runs = statement.Int(2);
        span.repeats = statement.Int(3);
    }
    return span;
}

}  // namespace marfin::history
