// The tables of schema version 1 and the migration that runs the steps in turn. A sysop
// reads the history with sqlite3: the comments below are kept in the file's schema text.
#include "history/schema.h"

#include <string>

namespace marfin::history {

namespace {

// Version 0 to 1: a new history.
constexpr char kVersion1[] = R"sql(
CREATE TABLE runs (
    run_id      INTEGER PRIMARY KEY,
    stamp       TEXT NOT NULL,               -- the reports' date line, local time: '2026-12-23 14:05'
    system_name TEXT NOT NULL,               -- the BBS's name, from SYSDAT1.DAT
    log_size    INTEGER NOT NULL,            -- the import log's size in bytes
    log_hash    BLOB NOT NULL,               -- a 128-bit hash of the import log's content
    repeats     INTEGER NOT NULL DEFAULT 0,  -- later runs on the same import log, not recorded again
    last_repeat TEXT,                        -- the stamp of the latest of them
    folded      INTEGER NOT NULL DEFAULT 0,  -- 1: its conference rows are only in month_conferences
    UNIQUE (log_size, log_hash)
);
CREATE INDEX runs_by_stamp ON runs (stamp);
CREATE INDEX runs_to_fold ON runs (stamp) WHERE folded = 0;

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
    last_mail     TEXT NOT NULL,             -- the day of its latest run with mail
    UNIQUE (number, name, network_id)
);

CREATE TABLE run_networks (                  -- the totals box of each run
    run_id      INTEGER NOT NULL REFERENCES runs,
    network_id  INTEGER NOT NULL REFERENCES networks,
    position    INTEGER NOT NULL,            -- its line in the totals box, from 1
    conferences INTEGER NOT NULL,            -- conferences in the network
    receiving   INTEGER NOT NULL,            -- conferences receiving mail
    messages    INTEGER NOT NULL,            -- messages imported
    PRIMARY KEY (run_id, network_id)
) WITHOUT ROWID;

CREATE TABLE run_conferences (               -- the conferences that received mail in a run,
    run_id        INTEGER NOT NULL REFERENCES runs, -- kept for the runs of the retention period
    conference_id INTEGER NOT NULL REFERENCES conferences,
    messages      INTEGER NOT NULL,
    PRIMARY KEY (run_id, conference_id)
) WITHOUT ROWID;

CREATE TABLE month_conferences (             -- run_conferences summed per month, every month
    month         TEXT NOT NULL,             -- '2025-01'
    conference_id INTEGER NOT NULL REFERENCES conferences,
    messages      INTEGER NOT NULL,          -- the sum of the month's runs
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

CREATE VIEW conference_mail AS
SELECT r.stamp, n.name AS network, c.number, c.name, m.messages
FROM run_conferences m JOIN runs r USING (run_id)
     JOIN conferences c USING (conference_id) JOIN networks n USING (network_id)
UNION ALL
SELECT m.month, n.name, c.number, c.name, m.messages
FROM month_conferences m JOIN conferences c USING (conference_id) JOIN networks n USING (network_id)
WHERE m.month < (SELECT value FROM store WHERE key = 'folded_before');
)sql";

constexpr SchemaStep kSteps[] = {{kVersion1}};

}  // namespace

std::span<const SchemaStep> SchemaSteps() { return kSteps; }
int SchemaVersion() { return static_cast<int>(std::size(kSteps)); }

void Migrate(Database& database, int from, std::span<const SchemaStep> steps) {
    for (std::size_t step = static_cast<std::size_t>(from); step < steps.size(); ++step) {
        database.Execute(steps[step].sql);
    }
    std::string mark = "PRAGMA user_version = " + std::to_string(steps.size()) +
                       "; PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
    database.Execute(mark.c_str());
}

}  // namespace marfin::history
