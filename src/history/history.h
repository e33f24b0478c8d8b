// The mail history: an SQLite file that keeps every complete run of marfin, opened and
// checked before a run changes anything, a run recorded whole in one transaction, and the
// queries of the web page's trends, the bulletins and the CSV export.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/calendar.h"
#include "history/period.h"
#include "history/retention.h"
#include "history/run_record.h"
#include "history/trends.h"

namespace marfin::history {

class Database;

struct HistoryOptions {
    // How long to wait for another program (a run of another tally directory, a sysop's
    // sqlite3) that holds the file's lock.
    std::chrono::milliseconds busy_timeout{5000};
    // Conference rows of runs older than this (counted back from the newest run) are
    // summed per month, once their whole month is past it.
    int retention_days = kDefaultRetentionDays;
};

enum class Recorded { New, Repeat };

// What the history holds: its first and newest run dates (nothing when it is empty), the
// runs recorded, and the repeats counted on them.
struct HistorySpan {
    std::optional<Date> first, newest;
    std::int64_t runs = 0;
    std::int64_t repeats = 0;
};

struct CheckedHistory;

class History {
public:
    // Opens the history at path, creating it (with its schema) when it is missing or an
    // empty file. Fails with Error in the history's section, changing nothing, when the
    // file is not a marfin history (a directory, another SQLite database, anything else),
    // has a newer schema, cannot be written by this user (nor its directory, where the
    // rollback journal goes), or stays locked by another writer beyond the busy timeout.
    static History Open(const std::string& path, const HistoryOptions& options = {});
    // Opens an existing history for the queries only (marfin-view, as a user who may only
    // read it): nothing is created or changed. Fails as Open does when the file is not a
    // marfin history of this schema version, and when a recording that was cut short has
    // left its rollback journal, which only a writer can roll back.
    static History OpenToRead(const std::string& path, const HistoryOptions& options = {});
    // The checks Open makes, with nothing created, changed or locked (marfin --check), the
    // file read as immutable, as a CheckedHistory.
    static CheckedHistory CheckToRecord(const std::string& path,
                                        const HistoryOptions& options = {});
    History(History&&) noexcept;
    History& operator=(History&&) noexcept;
    ~History();

    // Records a run in one transaction: whole, or not at all (Error). An import log of the
    // same size and hash as a recorded run's is not recorded again: that run's repeat count
    // goes up and its last repeat is this run's stamp (Recorded::Repeat). Conference rows
    // that crossed the retention period are folded in the same transaction.
    Recorded Record(const RunRecord& run);
    // After Record: what failed once the run was recorded (SQLite releasing its lock after
    // the commit, say), as a cause line that says the run is recorded; "" when nothing did.
    const std::string& AfterRecording() const { return after_recording_; }

    HistorySpan Span() const;

    // The stamp of the run that read an import log of this size and hash, when the
    // history holds one (marfin --check: a log recorded already).
    std::optional<std::string> StampOfLog(std::uint64_t log_size, const LogHash& log_hash) const;

    // The stamp of a run that read an import log whose detail lines (the bytes after its
    // six header lines) are these, under another header: the same import written again
    // (marfin --check). Nothing when there is none (a run of this very log is none), and
    // for a log without detail lines, which every import without mail shares.
    std::optional<std::string> StampOfDetails(std::uint64_t log_size, const LogHash& log_hash,
                                              std::uint64_t detail_size,
                                              const LogHash& detail_hash) const;

    // For each network (its name as MCONF.DAT has it, code page 437), the stamp of the
    // latest run of the history in which it had mail; nothing for one that never had.
    std::vector<std::optional<std::string>> LatestMail(
        const std::vector<std::string>& networks) const;

    // The queries, each over its window of days ending on as_of (the default is
    // Span().newest).
    DailyMail MailPerDay(Date as_of, int days = kWindowDays) const;
    Comparison Compare(const LikeForLike& spans) const;
    WeekAndMonth CompareWeekAndMonth(Date as_of) const;
    std::vector<SilentFeed> SilentFeeds(Date as_of, int days = kWindowDays) const;
    UnlistedMail Unlisted(Date as_of, int days = kWindowDays) const;
    BusiestConferences Busiest(Date as_of, int count = 10, int days = kWindowDays) const;
    std::vector<NewConference> NewConferences(Date as_of, int days = kWindowDays) const;
    std::vector<BusyDay> BusiestDays(Date as_of, int count = 10, int days = kWindowDays) const;
    MonthlyMail Months(Date as_of, int count = 12) const;
    DormantConferences Dormant(Date as_of, int days = kDormantDays) const;
    PeriodReport Period(PeriodKind kind, Date as_of,
                        PeriodShown shown = PeriodShown::LastComplete) const;

    // date,network,conference,name,messages: one line per conference per day (its runs of
    // the day summed), and per month for months folded ("2025-01" in the date column);
    // folded months first, then days, each in date order, then by network, number, name.
    // Names in UTF-8; every text field (date, network, name) quoted as RFC 4180 has it, one
    // that begins as a spreadsheet's formula does with a single quote first; CR LF line
    // ends. Given to write piece by piece.
    void WriteCsv(const std::function<void(std::string_view)>& write) const;

    const std::string& Path() const;

private:
    History(std::unique_ptr<Database> database, const HistoryOptions& options, bool read_only);

    std::unique_ptr<Database> database_;
    HistoryOptions options_;
    bool read_only_ = false;
    std::string after_recording_;
};

// The checks a recording makes of a run before it touches the history at path, failing as
// Record would: marfin --check makes them on the run it would record.
void CheckRunRecord(const RunRecord& run, const std::string& path);

// What marfin --check finds of a history: the history to look in when the file holds one
// of this schema version; nothing when a run would create it or bring its schema up to
// date, when a run would first roll back a recording that was cut short (cut_short), or
// when another program writes it now, or its write-ahead log holds what is not in the file
// yet (in_use): a check, which takes no lock, does not read it then.
struct CheckedHistory {
    std::optional<History> history;
    bool cut_short = false;
    bool in_use = false;
};

}  // namespace marfin::history
