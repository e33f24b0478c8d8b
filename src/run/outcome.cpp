// The summary line of a run.
#include "run/outcome.h"

namespace marfin::run {

std::int64_t MessagesCountedAgain(const tally::UnlistedMail& unlisted) {
    std::int64_t again = 0;
    for (const tally::SharedName& name : unlisted.shared_names) {
        // The first box's showing is not a repetition, hence one less than the networks: 5
        // messages for a name that 3 networks share add 10.
        again += name.messages * static_cast<std::int64_t>(name.networks.size() - 1);
    }
    return again;
}

std::int64_t MessagesOfUnknownNames(const tally::UnlistedMail& unlisted) {
    // Starts from the messages counted apart from the list, so the sum holds even for names that
    // the list does not carry.
    std::int64_t messages = unlisted.further_unknown_messages;
    for (const tally::UnknownName& name : unlisted.unknown_names) messages += name.messages;
    return messages;
}

std::int64_t MessagesOfUnshownFiles(const tally::UnlistedMail& unlisted) {
    std::int64_t messages = 0;
    for (const tally::UnshownTallyFile& file : unlisted.unshown_files) messages += file.messages;
    return messages;
}

std::string SummaryLine(const RunOutcome& outcome) {
    std::string line = "marfin: summary: ";
    if (outcome.reports_written) {
        std::int64_t conferences = 0;
        // Adds only the first networks_in_box lines, which must not be more than networks holds;
        // the lines after them are networks outside the totals box, and would not fit the count of
        // networks given in the same sentence.
        for (std::size_t i = 0; i < outcome.networks_in_box; ++i)
            conferences += outcome.networks[i].receiving;
        line += std::to_string(outcome.grand_total) + " messages shown in " +
                std::to_string(conferences) + " conferences of " +
                std::to_string(outcome.networks_in_box) + " networks";
        if (outcome.repeat) line += " (an import the history had recorded: counted as a repeat)";
        if (outcome.not_recorded) line += "; the history not recorded: " + *outcome.not_recorded;
    } else {
        line += "stopped with status " + std::to_string(outcome.status) + ", no new reports";
    }
    // Tested apart from reports_written, so a run that stopped after reading the log still tells
    // what was not shown, and one that stopped earlier ends the line here.
    if (!outcome.unlisted) return line + "; the import log was not read to its end";
    const tally::UnlistedMail& unlisted = *outcome.unlisted;
    line += "; of " + std::to_string(unlisted.messages) + " messages in " +
            std::to_string(unlisted.detail_lines) +
            " detail lines, not shown: " + std::to_string(MessagesOfUnknownNames(unlisted)) +
            " for names of no conference, " + std::to_string(MessagesOfUnshownFiles(unlisted)) +
            " in tally files no box shows; counted again in another box: " +
            std::to_string(MessagesCountedAgain(unlisted));
    return line;
}

}  // namespace marfin::run
