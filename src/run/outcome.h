// What a run came to, for the sysop's tools around it: the figures the reports show, the
// mail they do not show by cause, and how the run ended. The summary line (--summary)
// is made from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tally/unlisted_mail.h"

namespace marfin::run {

// A network's row of the totals box.
struct NetworkFigures {
    std::string name;
    std::int64_t conferences = 0;     // conferences in the network
    std::int64_t receiving_mail = 0;  // conferences receiving mail
    std::int64_t messages = 0;        // messages imported, as its box shows them
};

struct RunOutcome {
    int status = 0;                        // the exit status
    bool reports_written = false;          // both reports are new
    std::vector<NetworkFigures> networks;  // the totals box, once the plain report is made
    std::int64_t grand_total = 0;
    std::optional<tally::UnlistedMail> unlisted;  // once the import log has been read
    bool repeat = false;  // the history had recorded this import log already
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
