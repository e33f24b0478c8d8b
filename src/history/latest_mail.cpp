// Each network's latest mail in the history, for the metrics file: the newest run whose
// totals box gave it messages, found by walking the runs newest first.
#include "common/cp437.h"
#include "history/database.h"
#include "history/history.h"

namespace marfin::history {

std::vector<std::optional<std::string>> History::LatestMail(
    const std::vector<std::string>& networks) const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    Statement latest(*database_,
                     "SELECT r.stamp FROM networks n JOIN run_networks t USING (network_id) "
                     "JOIN runs r USING (run_id) WHERE n.name = ?1 AND t.messages > 0 "
                     "ORDER BY r.stamp DESC LIMIT 1");
    std::vector<std::optional<std::string>> stamps;
    for (const std::string& network : networks) {
        latest.Reset();
        latest.Bind(1, Cp437Text(network));
        stamps.push_back(latest.Step() ? std::optional(latest.Text(0)) : std::nullopt);
    }
    return stamps;
}

}  // namespace marfin::history
