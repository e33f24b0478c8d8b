// An import written again under another header: a recorded run whose import log had the
// same detail lines (the bytes after its six header lines) but is not the same file.
#include "history/database.h"
#include "history/history.h"

namespace marfin::history {

std::optional<std::string> History::StampOfDetails(std::uint64_t log_size, const LogHash& log_hash,
                                                   std::uint64_t detail_size,
                                                   const LogHash& detail_hash) const {
    // A log without detail lines is every empty import's: nothing to tell.
    if (detail_size == 0) return std::nullopt;
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    Statement find(*database_,
                   "SELECT stamp FROM runs WHERE detail_size = ?1 AND detail_hash = ?2 "
                   "AND NOT (log_size = ?3 AND log_hash = ?4) ORDER BY stamp DESC LIMIT 1");
    find.Bind(1, static_cast<std::int64_t>(detail_size))
        .BindBlob(2, detail_hash)
        .Bind(3, static_cast<std::int64_t>(log_size))
        .BindBlob(4, log_hash);
    if (!find.Step()) return std::nullopt;
    return find.Text(0);
}

}  // namespace marfin::history
