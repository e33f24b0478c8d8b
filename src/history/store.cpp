// Reading and moving the month lines; a line missing from the store reads as "0000-00".
#include "history/store.h"

namespace marfin::history {

namespace {

constexpr char kFoldedBefore[] = "folded_before";
constexpr char kSummedBefore[] = "summed_before";
constexpr char kNone[] = "0000-00";

void Store(Database& database, const char* key, const std::string& month) {
    Statement keep(database,
                   "INSERT INTO store (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    keep.Bind(1, key).Bind(2, month).Run();
}

}  // namespace

MonthLines ReadMonthLines(Database& database) {
    MonthLines lines{kNone, kNone};
    Statement select(database, "SELECT key, value FROM store WHERE key IN (?1, ?2)");
    select.Bind(1, kFoldedBefore).Bind(2, kSummedBefore);
    while (select.Step()) {
        (select.Text(0) == kFoldedBefore ? lines.folded_before : lines.summed_before) =
            select.Text(1);
    }
    return lines;
}

void StoreFoldedBefore(Database& database, const std::string& month) {
    Store(database, kFoldedBefore, month);
}

void StoreSummedBefore(Database& database, const std::string& month) {
    Store(database, kSummedBefore, month);
}

}  // namespace marfin::history
