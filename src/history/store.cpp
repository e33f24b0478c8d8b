// Reading and moving the month line; a line missing from the store reads as "0000-00".
#include "history/store.h"

namespace marfin::history {

namespace {
constexpr char kFirstUnfoldedKey[] = "folded_before";  // the key as version 2 stores it
}

std::string FirstUnfoldedMonth(Database& database) {
    Statement select(database, "SELECT value FROM store WHERE key = ?1");
    select.Bind(1, kFirstUnfoldedKey);
    return select.Step() ? select.Text(0) : "0000-00";
}

void StoreFirstUnfoldedMonth(Database& database, const std::string& month) {
    Statement keep(database,
                   "INSERT INTO store (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    keep.Bind(1, kFirstUnfoldedKey).Bind(2, month).Run();
}

}  // namespace marfin::history
