// Recording a run: its row, its totals box, a row per tally record (or, late into a folded
// month, its records added to the month's rows), its conferences' days of first and latest
// mail, and its unlisted mail, all in one transaction with the folding it brings about; or,
// for an import log already recorded, only the repeat counted on the run that read it.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "common/cp437.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "history/conference_directory.h"
#include "history/database.h"
#include "history/folding.h"
#include "history/history.h"
#include "history/row_batch.h"
#include "history/schema.h"
#include "history/store.h"

namespace marfin::history {

namespace {

constexpr char kAction[] = "cannot record the run in history";

// The record as the history stores it: every name as UTF-8, the names of conferences and
// the unknown and shared names without their trailing blanks. A name whose bytes would not
// come back the same is refused before the file is touched.
// A run that cannot be recorded, refused as a recording into path refuses it.
[[noreturn]] void RefuseRun(const std::string& path, std::string_view reason) {
    throw Error(Section::History, Cause(kAction, path, reason));
}

class StoredNames {
public:
    explicit StoredNames(const std::string& path) : path_(path) {}

    std::string operator()(std::string_view cp437, std::string_view what) const {
        if (!Cp437RoundTrips(cp437)) {
            RefuseRun(path_, "the " + std::string(what) + " '" + Printable(cp437) +
                                 "' holds a NUL byte, which UTF-8 text cannot keep");
        }
        return Cp437Text(cp437);
    }
    std::string Trimmed(std::string_view cp437, std::string_view what) const {
        return (*this)(TrimTrailingBlanks(cp437), what);
    }

private:
    const std::string& path_;
};

struct StoredRun {
    RunRecord run;
    // The records of each tally file no box shows (run.unshown_files), each under the
    // network field that chose the file: distinct fields never share one.
    std::vector<std::vector<ConferenceMessages>> unshown_conferences;
};

StoredRun StoredForm(const RunRecord& run, const std::string& path) {
    StoredNames name(path);
    // Every field as it is but the tally records, which are made in their stored form at
    // once: a large board's run holds thousands.
    StoredRun stored{{run.stamp, name(run.system_name, "system name"), run.log_size, run.log_hash,
                      run.detail_size, run.detail_hash, run.networks, {}, run.unknown_names,
                      run.unshown_files, run.shared_names},
                     {}};
    RunRecord& out = stored.run;
    for (NetworkTotals& n : out.networks) n.name = name(n.name, "network name");
    // A network's records come one after another: its name is converted once for them.
    std::optional<std::string> network_given;
    std::string network_stored;
    auto stored_network = [&](const std::string& network) -> const std::string& {
        if (network != network_given) {
            network_stored = name(network, "network name");
            network_given = network;
        }
        return network_stored;
    };
    auto conference = [&](const ConferenceMessages& c) {
        return ConferenceMessages{c.number, name.Trimmed(c.name, "conference name"),
                                  stored_network(c.network), c.messages};
    };
    out.conferences.reserve(run.conferences.size());
    for (const ConferenceMessages& c : run.conferences) out.conferences.push_back(conference(c));
    for (tally::UnknownName& u : out.unknown_names) {
        u.name = name.Trimmed(u.name, "import log name");
    }
    for (tally::UnshownTallyFile& t : out.unshown_files) {
        std::string field = t.network_names.empty() ? "" : t.network_names.front();
        stored.unshown_conferences.emplace_back();
        for (const ConferenceMessages& c : ConferencesOf(t.records, field)) {
            stored.unshown_conferences.back().push_back(conference(c));
        }
        t.file = name(t.file, "tally file name");
        for (std::string& text : t.network_names) text = name(text, "network field");
    }
    for (tally::SharedName& s : out.shared_names) {
        s.name = name.Trimmed(s.name, "conference name");
        for (std::string& network : s.networks) network = name(network, "network name");
    }
    return stored;
}

// A record the caller built wrongly is refused before the file is touched; every figure a
// run's reports can show is recorded as it is.
void Validate(const RunRecord& run, const std::string& path) {
    if (!StampDate(run.stamp)) {
        RefuseRun(path, "its date stamp '" + Printable(run.stamp) +
                            "' is not a date and time such as 2026-12-23 14:05");
    }
    std::set<std::string_view> seen;
    for (const NetworkTotals& n : run.networks) {
        if (!seen.insert(n.name).second) {
            RefuseRun(path, "network '" + Printable(n.name) + "' is twice in the totals box");
        }
    }
}

void InsertTotals(Database& database, ConferenceDirectory& directory, std::int64_t run,
                  const RunRecord& record) {
    // Networks new to the history get their ids in the network table's order.
    std::vector<const NetworkTotals*> by_entry;
    for (const NetworkTotals& n : record.networks) by_entry.push_back(&n);
    std::stable_sort(by_entry.begin(), by_entry.end(),
                     [](const auto* a, const auto* b) { return a->entry < b->entry; });
    for (const NetworkTotals* n : by_entry) directory.Network(n->name);
    RowBatch insert(database,
                    "INSERT INTO run_networks (run_id, network_id, position, conferences, "
                    "receiving, messages) VALUES",
                    6);
    std::int64_t position = 0;
    for (const NetworkTotals& n : record.networks) {
        insert << run << directory.Network(n.name) << ++position << n.conferences << n.receiving
               << n.messages;
    }
    insert.Flush();
}

struct Figure {
    std::int64_t conference_id;
    std::int64_t messages;
};

// The ids of the run's conferences, found in one reading of the conferences table: those
// of the boxes' tally records, then those of each tally file no box shows, in their order.
struct ConferenceIds {
    std::vector<std::int64_t> shown;
    std::vector<std::vector<std::int64_t>> unshown;  // per unshown file
};

ConferenceIds IdsOf(ConferenceDirectory& directory, const StoredRun& stored) {
    std::vector<ConferenceKey> keys;
    auto add = [&](const std::vector<ConferenceMessages>& conferences) {
        for (const ConferenceMessages& c : conferences) {
            keys.push_back({c.number, directory.Network(c.network), c.name});
        }
    };
    add(stored.run.conferences);
    for (const auto& conferences : stored.unshown_conferences) add(conferences);
    std::vector<std::int64_t> ids = directory.Conferences(keys);
    ConferenceIds found;
    auto next = ids.begin();
    auto take = [&next](std::size_t count) {
        std::vector<std::int64_t> taken(next, next + static_cast<std::ptrdiff_t>(count));
        next += static_cast<std::ptrdiff_t>(count);
        return taken;
    };
    found.shown = take(stored.run.conferences.size());
    for (const auto& conferences : stored.unshown_conferences) {
        found.unshown.push_back(take(conferences.size()));
    }
    return found;
}

// The figures of conferences with their ids, in id order, a conference met twice summed.
std::vector<Figure> FiguresOf(const Database& database,
                              const std::vector<ConferenceMessages>& conferences,
                              const std::vector<std::int64_t>& ids) {
    std::vector<Figure> figures;
    figures.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        figures.push_back({ids[i], conferences[i].messages});
    auto by_id = [](const Figure& a, const Figure& b) { return a.conference_id < b.conference_id; };
    // A board's conferences keep their ids from run to run, mostly in the boxes' order.
    if (!std::is_sorted(figures.begin(), figures.end(), by_id)) {
        std::stable_sort(figures.begin(), figures.end(), by_id);
    }
    std::vector<Figure> summed;
    summed.reserve(figures.size());
    for (const Figure& f : figures) {
        if (!summed.empty() && summed.back().conference_id == f.conference_id) {
            summed.back().messages = AddMessages(summed.back().messages, f.messages, database,
                                                 "a conference of the run");
        } else {
            summed.push_back(f);
        }
    }
    return summed;
}

// The run's conferences: a row each (its month not folded), or added to its month's rows;
// their days of first and latest mail moved to the run's day where it lies outside them.
void InsertConferences(Database& database, std::int64_t run, const RunRecord& record,
                       const std::vector<std::int64_t>& ids, const std::string& first_unfolded) {
    std::vector<Figure> figures = FiguresOf(database, record.conferences, ids);
    if (figures.empty()) return;
    std::string day = record.stamp.substr(0, 10), month = day.substr(0, 7);
    if (month < first_unfolded) {
        RowBatch add(database,
                     "INSERT INTO month_conferences (month, conference_id, messages) VALUES", 3,
                     "ON CONFLICT DO UPDATE SET messages = messages + excluded.messages");
        for (const Figure& f : figures) add << month << f.conference_id << f.messages;
        add.Flush();
    } else {
        RowBatch add(database,
                     "INSERT INTO run_conferences (run_id, conference_id, messages) VALUES", 3);
        for (const Figure& f : figures) add << run << f.conference_id << f.messages;
        add.Flush();
    }
    // By ranges of ids, each conference of a range with mail: a large board's conferences are
    // a few ranges, and a range is one pass over its rows.
    Statement days(database,
                   "UPDATE conferences SET "
                   "first_mail = iif(first_mail IS NULL OR first_mail > ?3, ?3, first_mail), "
                   "last_mail = iif(last_mail IS NULL OR last_mail < ?3, ?3, last_mail) "
                   "WHERE conference_id BETWEEN ?1 AND ?2 "
                   "AND (first_mail IS NULL OR first_mail > ?3 OR last_mail < ?3)");
    days.Bind(3, day);
    for (std::size_t at = 0; at < figures.size();) {
        if (figures[at].messages <= 0) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < figures.size() && figures[end].messages > 0 &&
               figures[end].conference_id == figures[end - 1].conference_id + 1) {
            ++end;
        }
        days.Bind(1, figures[at].conference_id).Bind(2, figures[end - 1].conference_id).Run();
        at = end;
    }
}

void InsertUnlisted(Database& database, std::int64_t run, const StoredRun& stored,
                    const std::vector<std::vector<std::int64_t>>& ids) {
    const RunRecord& record = stored.run;
    std::map<std::string, std::int64_t> unknown;
    for (const tally::UnknownName& u : record.unknown_names) {
        unknown[u.name] = AddMessages(unknown[u.name], u.messages, database, "an unknown name");
    }
    RowBatch names(database, "INSERT INTO run_unknown_names (run_id, name, messages) VALUES", 3);
    for (const auto& [text, count] : unknown) names << run << text << count;
    names.Flush();

    struct Tally {
        std::int64_t messages = 0;
        std::set<std::string> fields;
        std::vector<ConferenceMessages> conferences;
        std::vector<std::int64_t> ids;
    };
    std::map<std::string, Tally> tallies;
    for (std::size_t i = 0; i < record.unshown_files.size(); ++i) {
        const tally::UnshownTallyFile& t = record.unshown_files[i];
        const std::vector<ConferenceMessages>& conferences = stored.unshown_conferences[i];
        Tally& tally = tallies[t.file];
        tally.messages =
            AddMessages(tally.messages, t.messages, database, "a tally file no box shows");
        tally.fields.insert(t.network_names.begin(), t.network_names.end());
        tally.conferences.insert(tally.conferences.end(), conferences.begin(), conferences.end());
        tally.ids.insert(tally.ids.end(), ids[i].begin(), ids[i].end());
    }
    RowBatch tally(database, "INSERT INTO run_unshown_tallies (run_id, file, messages) VALUES", 3);
    for (const auto& [file, sum] : tallies) tally << run << file << sum.messages;
    tally.Flush();
    RowBatch field(database, "INSERT INTO run_unshown_fields (run_id, file, field) VALUES", 3);
    RowBatch conference(database,
                        "INSERT INTO run_unshown_conferences (run_id, file, conference_id, "
                        "messages) VALUES",
                        4);
    for (const auto& [file, sum] : tallies) {
        for (const std::string& text : sum.fields) field << run << file << text;
        for (const Figure& f : FiguresOf(database, sum.conferences, sum.ids)) {
            conference << run << file << f.conference_id << f.messages;
        }
    }
    field.Flush();
    conference.Flush();

    std::map<std::pair<std::string, std::string>, std::int64_t> shared;
    // Each of a shared name's lines counts in every one of its networks' boxes.
    for (const tally::SharedName& s : record.shared_names) {
        for (const std::string& network : s.networks) {
            std::int64_t& sum = shared[{s.name, network}];
            sum = AddMessages(sum, s.messages, database, "a shared name");
        }
    }
    RowBatch share(database,
                   "INSERT INTO run_shared_names (run_id, name, network, messages) VALUES", 4);
    for (const auto& [key, count] : shared) share << run << key.first << key.second << count;
    share.Flush();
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

// The file is still this program's history (a sysop may have put another in its place),
// its schema still the history's own alone.
void CheckStillHistory(Database& database) {
    Statement application(database, "PRAGMA application_id");
    Statement version(database, "PRAGMA user_version");
    if (!application.Step() || application.Int(0) != kApplicationId || !version.Step() ||
        version.Int(0) != SchemaVersion()) {
        throw Error(Section::History,
                    Cause("history", database.Path(),
                          "it is no longer the marfin history it was when the run began"));
    }
    CheckSchemaObjects(database, SchemaVersion());
}

// The run's row as its recording leaves it (a new row, or a repeat counted on an old one):
// what tells whether the recording took effect.
struct RunMark {
    std::int64_t repeats;
    std::string last;  // the stamp of the run, or of its latest repeat
    bool operator==(const RunMark&) const = default;
};

std::optional<RunMark> MarkOf(Database& database, const RunRecord& run) {
    Statement find(database,
                   "SELECT repeats, coalesce(last_repeat, stamp) FROM runs "
                   "WHERE log_size = ?1 AND log_hash = ?2");
    find.Bind(1, static_cast<std::int64_t>(run.log_size)).BindBlob(2, run.log_hash);
    if (!find.Step()) return std::nullopt;
    return RunMark{find.Int(0), find.Text(1)};
}

// Commits the recording. A commit that fails after its commit point (the journal is gone,
// and SQLite then fails to release its lock) has recorded the run all the same: that is
// told by the run's row, read again, and the failure is kept as a note, not thrown.
void CommitRun(Transaction& transaction, Database& database, const RunRecord& run,
               std::string& note) {
    std::optional<RunMark> mark = MarkOf(database, run);
    try {
        transaction.Commit();
    } catch (const Error&) {
        std::string reason = database.LastReason();
        bool recorded = false;
        try {
            ReadTransaction read(database);
            recorded = MarkOf(database, run) == mark;
        } catch (const Error&) {
        }
        if (!recorded) throw;
        note = Cause("history", database.Path(),
                     "the run is recorded, but SQLite failed after its commit: " + reason);
    }
}

}  // namespace

Recorded History::Record(const RunRecord& record) {
    Database& database = *database_;
    database.SetAction(kAction);
    after_recording_.clear();
    if (read_only_) database.Refuse("it was opened for reading only");
    Validate(record, database.Path());
    const StoredRun stored = StoredForm(record, database.Path());
    const RunRecord& run = stored.run;
    Transaction transaction(database);
    CheckStillHistory(database);
    if (std::optional<RunOfLog> earlier = RecordedRun(database, run.log_size, run.log_hash)) {
        Statement repeat(
            database, "UPDATE runs SET repeats = repeats + 1, last_repeat = ?2 WHERE run_id = ?1");
        repeat.Bind(1, earlier->run_id).Bind(2, run.stamp).Run();
        CommitRun(transaction, database, run, after_recording_);
        return Recorded::Repeat;
    }
    Statement insert(database,
                     "INSERT INTO runs (stamp, system_name, log_size, log_hash, detail_size, "
                     "detail_hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.Bind(1, run.stamp)
        .Bind(2, run.system_name)
        .Bind(3, static_cast<std::int64_t>(run.log_size))
        .BindBlob(4, run.log_hash)
        .Bind(5, static_cast<std::int64_t>(run.detail_size))
        .BindBlob(6, run.detail_hash)
        .Run();
    std::int64_t id = database.LastInsertId();
    ConferenceDirectory directory(database);
    std::string first_unfolded = FirstUnfoldedMonth(database);
    InsertTotals(database, directory, id, run);
    ConferenceIds ids = IdsOf(directory, stored);
    InsertConferences(database, id, run, ids.shown, first_unfolded);
    InsertUnlisted(database, id, stored, ids.unshown);
    FoldPastRetention(database, options_.retention_days, first_unfolded);
    CommitRun(transaction, database, run, after_recording_);
    return Recorded::New;
}

void CheckRunRecord(const RunRecord& run, const std::string& path) {
    Validate(run, path);
    StoredForm(run, path);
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
