// The history's schema: the mark that makes an SQLite file a marfin history, its version,
// the steps that bring a file of an older version (0: a new, empty file) to this one, and
// the objects a file of each version holds, no more and no other.
#pragma once

#include <cstdint>
#include <span>

#include "history/database.h"

namespace marfin::history {

// PRAGMA application_id of every marfin history: the bytes "MrFn".
constexpr std::int32_t kApplicationId = 0x4D72466E;

// One step: the statements that take a history from version n to n + 1, after prepare (when
// given) has made the connection ready for them; and those that make what a file of
// version n + 1 holds from nothing, the objects its schema must be exactly (when not given,
// the steps up to it are taken instead).
struct SchemaStep {
    const char* sql;
    void (*prepare)(Database&) = nullptr;
    const char* objects = nullptr;
};

// The steps of this program, step n taking version n to n + 1; PRAGMA user_version of a
// history this program writes is their number.
std::span<const SchemaStep> SchemaSteps();
int SchemaVersion();

// Runs the steps from version `from` on, then marks the file with kApplicationId and the
// last step's version. The caller holds the transaction: a failing step leaves nothing.
// A step that rebuilds tables needs the foreign keys off (PRAGMA foreign_keys, which only
// takes effect outside a transaction); the keys are checked at the end all the same.
void Migrate(Database& database, int from, std::span<const SchemaStep> steps);

// Refuses (the history's cause, naming the object) a file whose schema is not exactly what
// the steps up to version make: a table, index, view or trigger that is not the history's
// own, one of its own of another kind (a view in place of a table) or of another
// definition, or one missing. The statistics tables of SQLite's ANALYZE are let be.
void CheckSchemaObjects(Database& database, int version);

}  // namespace marfin::history
