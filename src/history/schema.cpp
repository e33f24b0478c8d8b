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
