// What a run came to, for the sysop's tools around it: the figures the reports show, the
// mail they do not show by cause, and how the run ended. The summary line (--summary)
// is made from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/run_record.h"
#include "tally/unlisted_mail.h"

namespace marfin::run {

// What tells one import log from another: its whole size and the XXH3-128 hash of its
// bytes, as the history records them.
struct ImportLogBytes {
    std::uint64_t size = 0;
    history::LogHash hash{};
    bool operator==(const ImportLogBytes&) const = default;
};

struct RunOutcome {
    int status = 0;                // the exit status
    bool reports_written = false;  // both reports are new
    // The totals box's lines, then a line of no mail for every other network of the
    // NetworkTable, once the reports are made.
    std::vector<history::NetworkTotals> networks;
    std::size_t networks_in_box = 0;  // the first of them, the totals box's
    std::int64_t grand_total = 0;
    std::optional<tally::UnlistedMail> unlisted;  // once the import log has been read
    // The import log's size and hash, once it has been read to its end, with --history or
    // --metrics.
    std::optional<ImportLogBytes> log;
    bool recorded = false;  // a history was given, and recorded the run or counted a repeat
    bool repeat = false;    // the history had recorded this import log already
    // Why the history was not recorded in, when the run failed there after the reports.
    std::optional<std::string> not_recorded;
    // What failed once the history had recorded the run (a cause line), if anything.
    std::string after_recording;
    // With --history and --metrics, read before the run is recorded: this run's stamp, and
    // per network (of networks) the stamp of its latest run with mail in the history.
    struct LatestMail {
        std::string this_run;
        std::vector<std::optional<std::string>> before;
    };
    std::optional<LatestMail> latest_mail;
};

// The messages that boxes show more than once: a line for a conference name that several
// networks with a box share counts in each of them.
std::int64_t MessagesCountedAgain(const tally::UnlistedMail& unlisted);
// The messages of names that are no conference's, and of tally files no box shows.
std::int64_t MessagesOfUnknownNames(const tally::UnlistedMail& unlisted);
std::int64_t MessagesOfUnshownFiles(const tally::UnlistedMail& unlisted);

// One line for the journal, without its line end: "marfin: summary: ...".
std::string SummaryLine(const RunOutcome& outcome);

}  // namespace marfin::run
