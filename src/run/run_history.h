// What a complete run gives the mail history (--history): its moment as the reports'
// date line has it, the import log's size and hash, the totals box (with a line of no mail
// for each network without), the conferences that received mail, and the mail that no box
// showed.
#pragma once

#include <string>

#include "bbs/conference_config.h"
#include "history/run_record.h"
#include "platform/clock.h"
#include "report/report_model.h"
#include "run/log_digest.h"
#include "tally/sort_cycle.h"
#include "tally/unlisted_mail.h"

namespace marfin::run {

struct CompleteRun {
    const platform::ClockReading& moment;  // the clock's reading before the reports
    std::string system_name;
    const LogDigest& log;
    const bbs::NetworkTable& networks;
    const tally::SortedTallyFiles& sorted;  // each network's sorted tally records
    const report::ReportModel& model;
    const tally::UnlistedMail& unlisted;
};

history::RunRecord MakeRunRecord(const CompleteRun& run);

// The lines of the totals box, the networks' names whole, then a line of no mail for
// every other network of the table: a feed that has gone silent is told by its runs
// without mail.
std::vector<history::NetworkTotals> NetworkLines(const report::ReportModel& model,
                                                 const bbs::NetworkTable& networks);

}  // namespace marfin::run
