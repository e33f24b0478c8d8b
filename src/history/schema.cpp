// The tables of schema version 2, and the steps that bring a history to it: version 1's
// tables made first (a new history takes both steps), then turned into version 2's. A sysop
// reads the history with sqlite3: the comments below are kept in the file's schema text.
#include "history/schema.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "common/cp437.h"
#include "common/error.h"

namespace marfin::history {

namespace {

// Version 0 to 1: a new history, as the first marfin with a history made it.
constexpr char kVersion1[] = R"sql(
CREATE TABLE runs (
    run_id      INTEGER PRIMARY KEY,
    stamp       TEXT NOT NULL,               -- the reports' date line, local time: '2026-12-23 14:05'
    system_name TEXT NOT NULL,               -- the BBS's name, from SYSDAT1.DAT
    log_size    INTEGER NOT NULL,            -- the import log's size in bytes
    log_hash    BLOB NOT NULL,               -- a 128-bit hash of the import log's content
    repeats     INTEGER NOT NULL DEFAULT 0,  -- later runs on the same import log, not recorded again
    last_repeat TEXT,                        -- the stamp of the latest of them
    UNIQUE (log_size, log_hash)
);
CREATE INDEX runs_by_stamp ON runs (stamp);

CREATE TABLE networks (
    network_id INTEGER PRIMARY KEY,
    name       TEXT NOT NULL UNIQUE          -- as in MCONF.DAT; 'Local': conferences of no network
);

CREATE TABLE conferences (
    conference_id INTEGER PRIMARY KEY,       -- one row per number, name and network met
    number        INTEGER NOT NULL,
    name          TEXT NOT NULL,             -- the tally record's name, trailing blanks removed
    network_id    INTEGER NOT NULL REFERENCES networks,
    first_mail    TEXT NOT NULL,             -- the day of its first run with mail: '2026-12-23'
    last_mail     TEXT                       -- the day of its latest mail in a summed month
);                                           -- (NULL: none yet; the runs of later months may have more)

CREATE TABLE conference_keys (              -- the conferences' ids, numbers, networks and names in
    only INTEGER PRIMARY KEY CHECK (only = 1), -- one value, for a recording to read at once; any
    keys BLOB NOT NULL                       -- change to conferences removes it, the next recording
);                                           -- writes it again
CREATE TRIGGER conference_keys_after_insert AFTER INSERT ON conferences
WHEN EXISTS (SELECT 1 FROM conference_keys) BEGIN DELETE FROM conference_keys; END;
CREATE TRIGGER conference_keys_after_update AFTER UPDATE OF conference_id, number, name, network_id
ON conferences BEGIN DELETE FROM conference_keys; END;
CREATE TRIGGER conference_keys_after_delete AFTER DELETE ON conferences
BEGIN DELETE FROM conference_keys; END;

CREATE TABLE run_networks (                  -- the totals box of each run
    run_id      INTEGER NOT NULL REFERENCES runs,
    network_id  INTEGER NOT NULL REFERENCES networks,
    position    INTEGER NOT NULL,            -- its line in the totals box, from 1
    conferences INTEGER NOT NULL,            -- conferences in the network
    receiving   INTEGER NOT NULL,            -- conferences receiving mail
    messages    INTEGER NOT NULL,            -- messages imported
    PRIMARY KEY (run_id, network_id)
) WITHOUT ROWID;

CREATE TABLE run_mail (                      -- the conferences that received mail in a run, kept for
    run_id      INTEGER PRIMARY KEY REFERENCES runs, -- the runs of the months not folded:
    conferences TEXT NOT NULL                -- JSON [[conference_id,messages],...] by id
);

CREATE TABLE month_mail (                    -- a month's runs summed, once a run of a later month
    month       TEXT PRIMARY KEY,            -- '2025-01'            is recorded; a run recorded
    conferences TEXT NOT NULL                -- as in run_mail       late into it is added
);

CREATE TABLE run_unknown_names (             -- import log names that match no conference
    run_id   INTEGER NOT NULL REFERENCES runs,
    name     TEXT NOT NULL,
    messages INTEGER NOT NULL,
    PRIMARY KEY (run_id, name)
) WITHOUT ROWID;

CREATE TABLE run_unshown_tallies (           -- tally files that no box shows ('.DAT': empty field)
    run_id   INTEGER NOT NULL REFERENCES runs,
    file     TEXT NOT NULL,
    messages INTEGER NOT NULL,
    PRIMARY KEY (run_id, file)
) WITHOUT ROWID;

CREATE TABLE run_unshown_fields (            -- the network field texts tallied in each such file
    run_id INTEGER NOT NULL,
    file   TEXT NOT NULL,
    field  TEXT NOT NULL,
    PRIMARY KEY (run_id, file, field),
    FOREIGN KEY (run_id, file) REFERENCES run_unshown_tallies
) WITHOUT ROWID;

CREATE TABLE run_shared_names (              -- names of conferences in several networks
    run_id   INTEGER NOT NULL REFERENCES runs,
    name     TEXT NOT NULL,
    network  TEXT NOT NULL,
    messages INTEGER NOT NULL,               -- the messages counted in that network
    PRIMARY KEY (run_id, name, network)
) WITHOUT ROWID;

CREATE TABLE store (                         -- 'folded_before': the first month not folded;
    key   TEXT PRIMARY KEY,                  -- 'summed_before': the first month not summed
    value TEXT NOT NULL                      -- (the month of the newest run)
) WITHOUT ROWID;
INSERT INTO store (key, value) VALUES ('folded_before', '0000-00'), ('summed_before', '0000-00');

CREATE VIEW network_totals AS
SELECT r.stamp, n.name AS network, t.conferences, t.receiving, t.messages
FROM run_networks t JOIN runs r USING (run_id) JOIN networks n USING (network_id);

CREATE VIEW run_conferences AS               -- run_mail, a row per run and conference
SELECT m.run_id, f.value ->> 0 AS conference_id, f.value ->> 1 AS messages
FROM run_mail m, json_each(m.conferences) f;

CREATE VIEW month_conferences AS             -- month_mail, a row per month and conference
SELECT m.month, f.value ->> 0 AS conference_id, f.value ->> 1 AS messages
FROM month_mail m, json_each(m.conferences) f;

CREATE VIEW conference_mail AS               -- every run's conferences, and the folded months'
SELECT r.stamp, n.name AS network, c.number, c.name, m.messages
FROM run_conferences m JOIN runs r USING (run_id)
     JOIN conferences c USING (conference_id) JOIN networks n USING (network_id)
UNION ALL
SELECT m.month, n.name, c.number, c.name, m.messages
FROM month_conferences m JOIN conferences c USING (conference_id) JOIN networks n USING (network_id)
WHERE m.month < (SELECT value FROM store WHERE key = 'folded_before');
)sql";

// The tables of version 2: plain rows, names in UTF-8.
constexpr char kVersion2Tables[] = R"sql(
CREATE TABLE runs (
    run_id      INTEGER PRIMARY KEY,
    stamp       TEXT NOT NULL,               -- when the reports were written, local time: '2026-12-23 14:05'
    system_name TEXT NOT NULL,               -- the BBS's name, from SYSDAT1.DAT
    log_size    INTEGER NOT NULL,            -- the import log's size in bytes
    log_hash    BLOB NOT NULL,               -- a 128-bit hash of the import log's content
    detail_size INTEGER,                     -- the size of its detail lines (the bytes after the six
    detail_hash BLOB,                        -- header lines) and their 128-bit hash; NULL before version 2
    repeats     INTEGER NOT NULL DEFAULT 0,  -- later runs on the same import log, not recorded again
    last_repeat TEXT,                        -- the stamp of the latest of them
    UNIQUE (log_size, log_hash)
);
CREATE INDEX runs_by_stamp ON runs (stamp);

CREATE TABLE networks (
    network_id INTEGER PRIMARY KEY,          -- from 1, in the order the history first met them
    name       TEXT NOT NULL UNIQUE          -- as in MCONF.DAT ('Local': conferences of no network),
);                                           -- or a network field that no box shows ('' when empty)

CREATE TABLE conferences (
    conference_id INTEGER PRIMARY KEY,       -- one row per number, name and network met
    number        INTEGER NOT NULL,
    name          TEXT NOT NULL,             -- the tally record's name, trailing blanks removed
    network_id    INTEGER NOT NULL REFERENCES networks, -- its network field as MCONF.DAT has it
    first_mail    TEXT,                      -- the days of its first and its latest run with mail
    last_mail     TEXT                       -- ('2026-12-23'; NULL: none yet)
);
CREATE UNIQUE INDEX conferences_by_number ON conferences (number, network_id, name);

CREATE TABLE run_networks (                  -- the totals box of each run, and a line of no mail
    run_id      INTEGER NOT NULL REFERENCES runs, -- for each other network of MCONF.DAT
    network_id  INTEGER NOT NULL REFERENCES networks,
    position    INTEGER NOT NULL,            -- its line in the totals box, from 1 (those without: after)
    conferences INTEGER NOT NULL,            -- conferences in the network
    receiving   INTEGER NOT NULL,            -- conferences receiving mail
    messages    INTEGER NOT NULL,            -- messages imported
    PRIMARY KEY (run_id, network_id)
) WITHOUT ROWID;

CREATE TABLE run_conferences (               -- the tally records of each box, per run of a month
    run_id        INTEGER NOT NULL REFERENCES runs, -- not folded
    conference_id INTEGER NOT NULL REFERENCES conferences,
    messages      INTEGER NOT NULL,          -- the record's count, 0 or below included
    PRIMARY KEY (run_id, conference_id)
) WITHOUT ROWID;

CREATE TABLE month_conferences (             -- the runs of a folded month, summed per conference
    month         TEXT NOT NULL,             -- '2025-01'
    conference_id INTEGER NOT NULL REFERENCES conferences,
    messages      INTEGER NOT NULL,
    PRIMARY KEY (month, conference_id)
) WITHOUT ROWID;

CREATE TABLE run_unknown_names (             -- import log names that match no conference
    run_id   INTEGER NOT NULL REFERENCES runs,
    name     TEXT NOT NULL,
    messages INTEGER NOT NULL,
    PRIMARY KEY (run_id, name)
) WITHOUT ROWID;

CREATE TABLE run_unshown_tallies (           -- tally files that no box shows ('.DAT': empty field)
    run_id   INTEGER NOT NULL REFERENCES runs,
    file     TEXT NOT NULL,
    messages INTEGER NOT NULL,
    PRIMARY KEY (run_id, file)
) WITHOUT ROWID;

CREATE TABLE run_unshown_fields (            -- the network field texts tallied in each such file
    run_id INTEGER NOT NULL,
    file   TEXT NOT NULL,
    field  TEXT NOT NULL,
    PRIMARY KEY (run_id, file, field),
    FOREIGN KEY (run_id, file) REFERENCES run_unshown_tallies
) WITHOUT ROWID;

CREATE TABLE run_unshown_conferences (       -- the tally records of each such file
    run_id        INTEGER NOT NULL,
    file          TEXT NOT NULL,
    conference_id INTEGER NOT NULL REFERENCES conferences, -- of the network field
    messages      INTEGER NOT NULL,
    PRIMARY KEY (run_id, file, conference_id),
    FOREIGN KEY (run_id, file) REFERENCES run_unshown_tallies
) WITHOUT ROWID;

CREATE TABLE run_shared_names (              -- names of conferences in several networks
    run_id   INTEGER NOT NULL REFERENCES runs,
    name     TEXT NOT NULL,
    network  TEXT NOT NULL,
    messages INTEGER NOT NULL,               -- the messages counted in that network
    PRIMARY KEY (run_id, name, network)
) WITHOUT ROWID;

CREATE TABLE store (                         -- 'folded_before': the first month not folded
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
INSERT INTO store (key, value) VALUES ('folded_before', '0000-00');

CREATE VIEW network_totals AS
SELECT r.stamp, n.name AS network, t.conferences, t.receiving, t.messages
FROM run_networks t JOIN runs r USING (run_id) JOIN networks n USING (network_id);

CREATE VIEW conference_mail AS               -- every run's conferences, and the folded months'
SELECT r.stamp, n.name AS network, c.number, c.name, m.messages
FROM run_conferences m JOIN runs r USING (run_id)
     JOIN conferences c USING (conference_id) JOIN networks n USING (network_id)
UNION ALL
SELECT m.month, n.name, c.number, c.name, m.messages
FROM month_conferences m JOIN conferences c USING (conference_id) JOIN networks n USING (network_id);

CREATE VIEW unshown_mail AS                  -- the conferences of the tally files no box shows
SELECT r.stamp, u.file, n.name AS field, c.number, c.name, u.messages
FROM run_unshown_conferences u JOIN runs r USING (run_id)
     JOIN conferences c USING (conference_id) JOIN networks n USING (network_id);
)sql";

// Version 1 to 2: version 1's tables set aside under other names, version 2's made, the
// rows copied over (the conference figures out of their JSON texts, the names from code
// page 437 to UTF-8, each conference's latest day of mail worked out), the old ones gone.
constexpr char kSetVersion1Aside[] = R"sql(
DROP TRIGGER conference_keys_after_insert;
DROP TRIGGER conference_keys_after_update;
DROP TRIGGER conference_keys_after_delete;
DROP TABLE conference_keys;
DROP VIEW conference_mail;
DROP VIEW run_conferences;
DROP VIEW month_conferences;
DROP VIEW network_totals;
DROP INDEX runs_by_stamp;
ALTER TABLE runs RENAME TO version_1_runs;
ALTER TABLE networks RENAME TO version_1_networks;
ALTER TABLE conferences RENAME TO version_1_conferences;
ALTER TABLE run_networks RENAME TO version_1_run_networks;
ALTER TABLE run_mail RENAME TO version_1_run_mail;
ALTER TABLE month_mail RENAME TO version_1_month_mail;
ALTER TABLE run_unknown_names RENAME TO version_1_run_unknown_names;
ALTER TABLE run_unshown_tallies RENAME TO version_1_run_unshown_tallies;
ALTER TABLE run_unshown_fields RENAME TO version_1_run_unshown_fields;
ALTER TABLE run_shared_names RENAME TO version_1_run_shared_names;
ALTER TABLE store RENAME TO version_1_store;
)sql";
// The conference figures go in before the conferences they refer to, because the latest days are
// worked out from them; this needs foreign keys not enforced at once, and Migrate checks them
// afterwards. A latest day is the greatest of three sources, as text: a month '2025-01' whose
// entry has 7 as its third element gives '2025-01-07'. The LEFT JOIN keeps conferences without any
// such day, with NULL. Sums of months not yet folded are left behind, as their runs' own rows are
// copied. The store row already exists from version 2's tables, hence an UPDATE. Old tables go
// children first.
constexpr char kCopyVersion1[] = R"sql(
INSERT INTO runs (run_id, stamp, system_name, log_size, log_hash, repeats, last_repeat)
SELECT run_id, stamp, utf8_of_cp437(system_name), log_size, log_hash, repeats, last_repeat
FROM version_1_runs;
INSERT INTO networks SELECT network_id, utf8_of_cp437(name) FROM version_1_networks;
INSERT INTO run_networks SELECT * FROM version_1_run_networks;
INSERT INTO run_conferences
SELECT m.run_id, f.value ->> 0, f.value ->> 1 FROM version_1_run_mail m, json_each(m.conferences) f
ORDER BY 1, 2;
INSERT INTO month_conferences
SELECT m.month, f.value ->> 0, f.value ->> 1 FROM version_1_month_mail m, json_each(m.conferences) f
WHERE m.month < (SELECT value FROM version_1_store WHERE key = 'folded_before')
ORDER BY 1, 2;
CREATE TEMP TABLE version_1_latest_mail AS
SELECT conference_id, max(day) AS day FROM (
    SELECT m.conference_id, substr(r.stamp, 1, 10) AS day
    FROM run_conferences m JOIN version_1_runs r USING (run_id) WHERE m.messages > 0
    UNION ALL
    SELECT f.value ->> 0, m.month || '-' || printf('%02d', f.value ->> 2)
    FROM version_1_month_mail m, json_each(m.conferences) f WHERE f.value ->> 1 > 0
    UNION ALL
    SELECT conference_id, last_mail FROM version_1_conferences WHERE last_mail IS NOT NULL
) GROUP BY conference_id;
INSERT INTO conferences
SELECT c.conference_id, c.number, utf8_of_cp437(c.name), c.network_id, c.first_mail, l.day
FROM version_1_conferences c LEFT JOIN version_1_latest_mail l USING (conference_id);
DROP TABLE version_1_latest_mail;
INSERT INTO run_unknown_names
SELECT run_id, utf8_of_cp437(name), messages FROM version_1_run_unknown_names;
INSERT INTO run_unshown_tallies
SELECT run_id, utf8_of_cp437(file), messages FROM version_1_run_unshown_tallies;
INSERT INTO run_unshown_fields
SELECT run_id, utf8_of_cp437(file), utf8_of_cp437(field) FROM version_1_run_unshown_fields;
INSERT INTO run_shared_names
SELECT run_id, utf8_of_cp437(name), utf8_of_cp437(network), messages FROM version_1_run_shared_names;
UPDATE store SET value = (SELECT value FROM version_1_store WHERE key = 'folded_before');
DROP TABLE version_1_run_shared_names;
DROP TABLE version_1_run_unshown_fields;
DROP TABLE version_1_run_unshown_tallies;
DROP TABLE version_1_run_unknown_names;
DROP TABLE version_1_month_mail;
DROP TABLE version_1_run_mail;
DROP TABLE version_1_run_networks;
DROP TABLE version_1_conferences;
DROP TABLE version_1_networks;
DROP TABLE version_1_runs;
DROP TABLE version_1_store;
)sql";

// utf8_of_cp437(text): a version-1 name, code page 437 bytes, as UTF-8; a name that would not
// come back the same (a NUL byte in it) stops the step.
void Utf8OfCp437(sqlite3_context* context, int, sqlite3_value** values) {
    const SqliteLibrary& sqlite = Sqlite();
    // The text is asked for before its size: value_text may convert the value, and value_bytes
    // then measures the converted form. Every column the copy passes in is declared NOT NULL in
    // version 1, so no NULL has to be handled here.
    const unsigned char* text = sqlite.value_text(values[0]);
    // The length comes from SQLite and not from a terminating NUL, so a NUL inside the name stays
    // in view and reaches the check below instead of silently cutting the name short.
    std::string_view cp437(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite.value_bytes(values[0])));
    if (!Cp437RoundTrips(cp437)) {
        std::string reason =
            "the name '" + Printable(cp437) + "' holds a NUL byte, which UTF-8 text cannot keep";
        // An error result makes the INSERT that called the function fail, so no altered name is
        // stored. SQLite copies the message, which lets the local string go at the return.
        sqlite.result_error(context, reason.c_str(), static_cast<int>(reason.size()));
        return;
    }
    std::string utf8 = Cp437Text(cp437);
    // The size is that of the converted text, which can be longer than the name given: the single
    // byte 0x82 (é) becomes two bytes in UTF-8. SQLITE_TRANSIENT has SQLite take its own copy
    // before this call returns, as utf8 is destroyed then.
    sqlite.result_text(context, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Runs before the step's SQL, whose copying statements call the function by this name. It is
// registered for one argument, which is why Utf8OfCp437 reads values[0] without looking at the
// count. The function belongs to the connection and not to the file, so each connection that takes
// this step has to be prepared again.
void PrepareVersion2(Database& database) { database.AddFunction("utf8_of_cp437", 1, Utf8OfCp437); }

// An object of a schema as sqlite_schema holds it: its kind, the table it belongs to and
// the statement that made it (none for an index SQLite makes for a UNIQUE constraint).
struct SchemaObject {
    // The type is SQLite's own word: table, index, trigger or view. For a table or a view, the
    // table field repeats the object's own name.
    std::string type, table;
    std::optional<std::string> sql;
    // The statements are compared as text, character for character, with spacing and the SQL
    // comments inside them included. A table made again with the same columns but another layout
    // is therefore a different object. Two indexes without a statement are equal when their type
    // and table are.
    bool operator==(const SchemaObject&) const = default;
};
using SchemaObjects = std::multimap<std::string, SchemaObject>;  // by name

// Reads the definitions alone, never the rows of the tables. The map puts them in order of name,
// so a file with several differences is reported by the same one each time, whatever order SQLite
// lists them in.
SchemaObjects ObjectsOf(Database& database) {
    // This lists the objects of the file itself; TEMP objects are kept in a schema of their own
    // and do not appear, which is what lets a sysop use TEMP views freely.
    Statement select(database, "SELECT name, type, tbl_name, sql FROM sqlite_schema");
    SchemaObjects objects;
    while (select.Step()) {
        std::optional<std::string> sql;
        if (!select.IsNull(3)) sql = select.Text(3);
        objects.emplace(select.Text(0), SchemaObject{select.Text(1), select.Text(2), sql});
    }
    return objects;
}

// What a file of version holds, made once in memory.
const SchemaObjects& ObjectsOfVersion(int version) {
    // Kept until the program ends, as a recording asks for the same version again. References into
    // a std::map stay valid when other entries are added, so a caller may hold the result for
    // version 1 while version 2 is being made.
    static std::map<int, SchemaObjects> versions;
    auto found = versions.find(version);
    if (found != versions.end()) return found->second;
    // A scratch database gives the expected statements in the very form SQLite stores them, so no
    // second list of the objects has to be kept in step with the SQL above. The sysop's file is
    // not touched by it.
    Database memory(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
    Transaction transaction(memory);
    // The version must lie between 0 and the number of steps, since first() may not ask for more
    // than the span holds. Version 1 takes the first step, version 2 both, and version 0 none.
    std::span<const SchemaStep> steps = SchemaSteps().first(static_cast<std::size_t>(version));
    // The objects text must make everything the version holds on an empty database, since the
    // earlier steps are not run before it. For version 2 that spares setting aside and copying
    // tables without rows. A step that leaves it null has all steps replayed by Migrate; as both
    // steps here give one, only version 0 goes that way.
    if (!steps.empty() && steps.back().objects) {
        memory.Execute(steps.back().objects);
    } else {
        Migrate(memory, 0, steps);
    }
    transaction.Commit();
    // The objects are copied into strings of their own, so they outlive the database in memory,
    // which closes when this function returns.
    return versions.emplace(version, ObjectsOf(memory)).first->second;
}

// The tables ANALYZE (or PRAGMA optimize) adds for SQLite's query planner, as it makes them.
const SchemaObjects kPlannerStatistics = {
    {"sqlite_stat1", {"table", "sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)"}},
    {"sqlite_stat4",
     {"table", "sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"}},
};

// A name can have more than one entry, as SQLite lets a trigger bear the name of a table, so each
// entry under the name is tried. An object matches only if kind, table and statement are all the
// same.
bool Holds(const SchemaObjects& objects, const std::string& name, const SchemaObject& object) {
    auto [first, last] = objects.equal_range(name);
    return std::any_of(first, last, [&](const auto& entry) { return entry.second == object; });
}

// The first of the file's objects that is not what the version holds, as a reason.
std::optional<std::string> Stranger(const SchemaObjects& file, const SchemaObjects& own) {
    // Two passes are needed for the schemas to be the same: this one finds what the file has
    // changed or added, the one below what it has lost.
    for (const auto& [name, object] : file) {
        // Planner statistics are allowed but not asked for: they pass here, while the second pass
        // goes over the version's own objects alone, so a file never analysed is accepted as well.
        if (Holds(own, name, object) || Holds(kPlannerStatistics, name, object)) continue;
        auto [first, last] = own.equal_range(name);
        // The name is one of the history's but the object did not match. If the kind is the same,
        // its definition differs: after an ALTER TABLE that adds a column to runs, SQLite's stored
        // statement has changed and the reason reads "its table 'runs' is not defined as the
        // history's own is".
        for (auto at = first; at != last; ++at) {
            if (at->second.type == object.type) {
                return "its " + object.type + " '" + Printable(name) +
                       "' is not defined as the history's own is";
            }
        }
        // The name is the history's, but borne by another kind of object: a view put in place of
        // the table networks gives "its table 'networks' is a view". Of SQLite's four kinds only
        // index takes "an".
        if (first != last) {
            return "its " + first->second.type + " '" + Printable(name) + "' is " +
                   (object.type == "index" ? "an " : "a ") + object.type;
        }
        // What is left has a name the version does not know, such as a sysop's own view, or an
        // extra index on one of the history's tables.
        return "its schema holds the " + object.type + " '" + Printable(name) +
               "', which is not one of the history's own (marfin(5) lists them): drop it (a "
               "query of your own can be a TEMP view, which stays out of the file)";
    }
    // Reached only when everything in the file is known and unaltered, so an object not found here
    // is truly gone and not merely changed: a dropped runs_by_stamp is reported as a missing
    // index.
    for (const auto& [name, object] : own) {
        if (!Holds(file, name, object)) {
            return "its schema lacks the history's " + object.type + " '" + Printable(name) + "'";
        }
    }
    return std::nullopt;
}

}  // namespace

// The step at position n brings a history from version n to n + 1, so the order is fixed and a new
// version is a step added at the end. Changing the text of a statement already here, even a
// comment inside it, makes CheckSchemaObjects refuse the histories that were made with the old
// text.
std::span<const SchemaStep> SchemaSteps() {
    // The order of the three parts matters: version 1's tables must give up their names before
    // version 2's are created under them, and the copying needs both sets. The string is static
    // because the step below keeps a bare pointer into it.
    static const std::string version_2 =
        std::string(kSetVersion1Aside) + kVersion2Tables + kCopyVersion1;
    // Each step holds its SQL, what to prepare on the connection first, and the text that makes
    // the version's objects directly. Version 2 gives its tables alone for the last, since the
    // full step would fail on an empty database, with nothing to drop or rename.
    static const SchemaStep steps[] = {{kVersion1, nullptr, kVersion1},
                                       {version_2.c_str(), PrepareVersion2, kVersion2Tables}};
    return steps;
}

// Follows from the list, so that adding a third step makes this 3 without another change.
int SchemaVersion() { return static_cast<int>(SchemaSteps().size()); }

// from is the version the database has now: from 0 both steps run, from 1 only the second. No
// transaction is begun here, so the caller must hold one, as ObjectsOfVersion does; otherwise a
// failure in the middle of a step would leave tables half copied. With from equal to the number of
// steps, only the check and the marks below are done.
void Migrate(Database& database, int from, std::span<const SchemaStep> steps) {
    for (std::size_t step = static_cast<std::size_t>(from); step < steps.size(); ++step) {
        if (steps[step].prepare) steps[step].prepare(database);
        database.Execute(steps[step].sql);
    }
    Statement orphans(database, "PRAGMA foreign_key_check");
    if (orphans.Step()) {
        // Column 0 is the table with the broken reference and column 2 the table it refers to: a
        // figure without its conference gives "its table run_conferences holds a row of
        // conferences that is not there".
        database.Refuse("its table " + orphans.Text(0) + " holds a row of " + orphans.Text(2) +
                        " that is not there");
    }
    std::string mark = "PRAGMA user_version = " + std::to_string(steps.size()) +
                       "; PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
    database.Execute(mark.c_str());
}

// Returns quietly when the file's definitions are those of the version, and throws with the first
// difference otherwise. The file is read afresh at each call, so a change made since the last
// check is seen; only the expected side is kept. The version is a parameter, so an older history
// can be held against the objects of its own version.
void CheckSchemaObjects(Database& database, int version) {
    const SchemaObjects& own = ObjectsOfVersion(version);
    if (std::optional<std::string> reason = Stranger(ObjectsOf(database), own)) {
        throw Error(Section::History, Cause("history", database.Path(), *reason));
    }
}

}  // namespace marfin::history
