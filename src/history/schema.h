// The history's schema: the mark that makes an SQLite file a marfin history, its version,
// and the steps that bring a file of an older version (0: a new, empty file) to this one.
#pragma once

#include <cstdint>
#include <span>

#include "history/database.h"

namespace marfin::history {

// PRAGMA application_id of every marfin history: the bytes "MrFn".
constexpr std::int32_t kApplicationId = 0x4D72466E;

// One step: the statements that take a history from version n to n + 1, after prepare (when
// given) has made the connection ready for them.
struct SchemaStep {
    const char* sql;
    void (*prepare)(Database&) = nullptr;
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

}  // namespace marfin::history
