// Recording a run: its row, its totals box, its conferences' figures (one text, the names
// stored once and looked up by id), the sums of a month it completes or reaches late, and
// its unlisted mail, all in one transaction with the folding it brings about; or, for an
// import log already recorded, only the repeat counted on the run that read it.
#include <map>
#include <set>
#include <utility>

#include "common/error.h"
#include "common/fixed_field.h"
#include "history/conference_directory.h"
#include "history/conference_figures.h"
#include "history/database.h"
#include "history/folding.h"
#include "history/history.h"
#include "history/month_sums.h"
#include "history/schema.h"
#include "history/store.h"

namespace marfin::history {

namespace {

constexpr char kAction[] = "cannot record the run in history";

// A record the caller built wrongly is refused before the file is touched.
void Validate(const RunRecord& run, const Database& database) {
    auto refuse = [&database](const std::string& reason) { database.Refuse(reason); };
    if (!StampDate(run.stamp)) {
        refuse("its date stamp '" + Printable(run.stamp) +
               "' is not a date and time such as 2026-12-23 14:05");
    }
    auto negative = [](std::int64_t value) { return value < 0; };
    for (const NetworkTotals& n : run.networks) {
        if (negative(n.conferences) || negative(n.receiving) || negative(n.messages)) {
            refuse("network '" + Printable(n.name) + "' has a negative figure");
        }
    }
    for (const ConferenceMessages& c : run.conferences) {
        if (negative(c.number) || negative(c.messages)) {
            refuse("conference '" + Printable(c.name) + "' has a negative figure");
        }
    }
}

void InsertTotals(Database& database, ConferenceDirectory& names, std::int64_t run,
                  const RunRecord& record) {
    Statement insert(database,
                     "INSERT INTO run_networks (run_id, network_id, position, conferences, "
                     "receiving, messages) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    std::int64_t position = 0;
    std::set<std::int64_t> seen;
    for (const NetworkTotals& n : record.networks) {
        std::int64_t id = names.Network(n.name);
        if (!seen.insert(id).second) {
            database.Refuse("network '" + Printable(n.name) + "' is twice in the totals box");
        }
        insert.Bind(1, run).Bind(2, id).Bind(3, ++position).Bind(4, n.conferences);
        insert.Bind(5, n.receiving).Bind(6, n.messages).Run();
    }
}

// The run's conferences: its own figures (unless its month is folded), and the sums of
// the months it completes or reaches late.
void InsertConferences(Database& database, ConferenceDirectory& directory, std::int64_t run,
                       const RunRecord& record, const std::string& newest, MonthLines& lines) {
    std::string day = record.stamp.substr(0, 10), month = day.substr(0, 7);
    ConferenceFigures figures = directory.FiguresOf(record, day, day < newest.substr(0, 10));
    if (month > lines.summed_before) {
        // The month of the newest run so far is over: its runs are summed.
        SumMonths(database, lines.summed_before, month);
        StoreSummedBefore(database, month);
        lines.summed_before = month;
    } else if (lines.Summed(month)) {
        AddToMonth(database, day, figures);
    }
    if (lines.Folded(month)) return;
    Statement insert(database, "INSERT INTO run_mail (run_id, conferences) VALUES (?1, ?2)");
    insert.Bind(1, run).Bind(2, FiguresText(figures)).Run();
}

// The stamp of the newest run ("" for none).
std::string NewestStamp(Database& database) {
    Statement newest(database, "SELECT coalesce(max(stamp), '') FROM runs");
    return newest.Step() ? newest.Text(0) : "";
}

void InsertUnlisted(Database& database, std::int64_t run, const RunRecord& record) {
    std::map<std::string, std::int64_t> unknown;
    for (const UnknownName& u : record.unknown_names) {
        unknown[std::string(TrimTrailingBlanks(u.name))] += u.messages;
    }
    Statement name(database,
                   "INSERT INTO run_unknown_names (run_id, name, messages) VALUES (?1, ?2, ?3)");
    for (const auto& [text, count] : unknown) name.Bind(1, run).Bind(2, text).Bind(3, count).Run();

    std::map<std::string, std::pair<std::int64_t, std::set<std::string>>> tallies;
    for (const UnshownTally& t : record.unshown_tallies) {
        tallies[t.file].first += t.messages;
        tallies[t.file].second.insert(t.fields.begin(), t.fields.end());
    }
    Statement tally(database,
                    "INSERT INTO run_unshown_tallies (run_id, file, messages) VALUES (?1, ?2, ?3)");
    Statement field(database,
                    "INSERT INTO run_unshown_fields (run_id, file, field) VALUES (?1, ?2, ?3)");
    for (const auto& [file, sum] : tallies) {
        tally.Bind(1, run).Bind(2, file).Bind(3, sum.first).Run();
        for (const std::string& text : sum.second)
            field.Bind(1, run).Bind(2, file).Bind(3, text).Run();
    }

    std::map<std::pair<std::string, std::string>, std::int64_t> shared;
    for (const SharedName& s : record.shared_names) {
        for (const NetworkMessages& n : s.networks) {
            shared[{std::string(TrimTrailingBlanks(s.name)), n.network}] += n.messages;
        }
    }
    Statement share(database,
                    "INSERT INTO run_shared_names (run_id, name, network, messages) "
                    "VALUES (?1, ?2, ?3, ?4)");
    for (const auto& [key, count] : shared) {
        share.Bind(1, run).Bind(2, key.first).Bind(3, key.second).Bind(4, count).Run();
    }
}

struct RunOfLog {
    std::int64_t run_id;
    std::string stamp;
};

// The run that read an import log of this size and hash already, if any.
std::optional<RunOfLog> RecordedRun(Database& database, std::uint64_t log_size,
                                    const LogHash& log_hash) {
    Statement find(database,
                   "SELECT run_id, stamp FROM runs WHERE log_size = ?1 AND log_hash = ?2");
    find.Bind(1, static_cast<std::int64_t>(log_size)).BindBlob(2, log_hash);
    if (!find.Step()) return std::nullopt;
    return RunOfLog{find.Int(0), find.Text(1)};
}

// The file is still this program's history (a sysop may have put another in its place).
void CheckStillHistory(Database& database) {
    Statement application(database, "PRAGMA application_id");
    Statement version(database, "PRAGMA user_version");
    if (!application.Step() || application.Int(0) != kApplicationId || !version.Step() ||
        version.Int(0) != SchemaVersion()) {
        throw Error(Section::History,
                    Cause("history", database.Path(),
                          "it is no longer the marfin history it was when the run began"));
    }
}

}  // namespace

Recorded History::Record(const RunRecord& run) {
    Database& database = *database_;
    database.SetAction(kAction);
    if (read_only_) database.Refuse("it was opened for reading only");
    Validate(run, database);
    Transaction transaction(database);
    CheckStillHistory(database);
    if (std::optional<RunOfLog> earlier = RecordedRun(database, run.log_size, run.log_hash)) {
        Statement repeat(
            database, "UPDATE runs SET repeats = repeats + 1, last_repeat = ?2 WHERE run_id = ?1");
        repeat.Bind(1, earlier->run_id).Bind(2, run.stamp).Run();
        transaction.Commit();
        return Recorded::Repeat;
    }
    std::string newest = NewestStamp(database);
    Statement insert(database,
                     "INSERT INTO runs (stamp, system_name, log_size, log_hash) "
                     "VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, run.stamp)
        .Bind(2, run.system_name)
        .Bind(3, static_cast<std::int64_t>(run.log_size))
        .BindBlob(4, run.log_hash)
        .Run();
    std::int64_t id = database.LastInsertId();
    ConferenceDirectory directory(database);
    MonthLines lines = ReadMonthLines(database);
    InsertTotals(database, directory, id, run);
    InsertConferences(database, directory, id, run, newest, lines);
    InsertUnlisted(database, id, run);
    FoldPastRetention(database, options_.retention_days, lines);
    transaction.Commit();
    return Recorded::New;
}

std::optional<std::string> History::StampOfLog(std::uint64_t log_size,
                                               const LogHash& log_hash) const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    std::optional<RunOfLog> run = RecordedRun(*database_, log_size, log_hash);
    if (!run) return std::nullopt;
    return run->stamp;
}

}  // namespace marfin::history
