// The metrics file's text and its replacement.
#include "run/metrics.h"

#include <ctime>

#include "common/cp437.h"
#include "common/version.h"
#include "history/calendar.h"
#include "platform/file.h"
#include "platform/replace_file.h"

namespace marfin::run {

namespace {

// Writes the two comment lines that introduce a metric; its samples must follow under the same
// name. The help text goes in as it stands, so it must hold no line feed or backslash.
void Metric(std::string& text, std::string_view name, std::string_view help) {
    text += "# HELP ";
    text += name;
    text += ' ';
    text += help;
    text += "\n# TYPE ";
    text += name;
    text += " gauge\n";
}

// Writes one sample line. The labels are either empty or a whole braced set as Label makes it, so
// a network X with 12 messages gives: marfin_messages{network="X"} 12.
void Sample(std::string& text, std::string_view name, std::string_view labels, std::int64_t value) {
    text += name;
    text += labels;
    text += ' ';
    text += std::to_string(value);
    text += '\n';
}

// Only the value is escaped, through LabelValue; the label's own name goes in as given and must
// already be a valid one.
std::string Label(std::string_view label, std::string_view cp437) {
    return "{" + std::string(label) + "=\"" + LabelValue(cp437) + "\"}";
}

constexpr std::string_view kLastSuccess = "marfin_last_success_timestamp_seconds";
constexpr std::string_view kLastNewImport = "marfin_last_new_import_timestamp_seconds";
constexpr std::string_view kRepeats = "marfin_import_repeats";
constexpr std::string_view kLastMail = "marfin_network_last_mail_timestamp_seconds";
// The import log of the last complete run, in a comment line, which node_exporter and
// Prometheus pass over: "# marfin import log: 8123 bytes, XXH3-128 " and 32 hex digits.
constexpr std::string_view kLogComment = "# marfin import log: ";
// LogLine writes this text and LogIn splits the line at it, so a change here makes the log of an
// earlier file unreadable and the next run without a history takes its log for a new one.
constexpr std::string_view kLogHash = " bytes, XXH3-128 ";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// What follows start on the first line of the text that begins with it, or nothing.
std::optional<std::string_view> LineOf(std::string_view text, std::string_view start) {
    // Walks the text line by line, so that start matches only at the beginning of a line and not
    // inside a help text.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a line feed is still compared, as the count npos takes all that is
        // left.
        std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        if (line.substr(0, start.size()) == start) return line.substr(start.size());
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

// Decimal digits, and nothing else, that fit 63 bits.
std::optional<std::int64_t> Digits(std::string_view digits) {
    // Eighteen digits reach at most 999999999999999999, below the 63-bit limit of about 9.22e18,
    // so the sum below cannot overflow. A sign, a space or a fraction makes the whole value
    // unreadable.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The space after the name makes this find only a sample without labels, and keeps a longer name
// with the same beginning from matching. The HELP and TYPE lines begin with # and are passed over.
std::optional<std::int64_t> SampleIn(std::string_view text, std::string_view name) {
    std::optional<std::string_view> value = LineOf(text, std::string(name) + " ");
    return value ? Digits(*value) : std::nullopt;
}

std::string LogLine(const ImportLogBytes& log) {
    std::string line = std::string(kLogComment) + std::to_string(log.size) + std::string(kLogHash);
    // The bytes are taken as unsigned, so that the shift gives 0 to 15, an index into the digits:
    // 0xA7 becomes "a7".
    for (unsigned char byte : log.hash) {
        line += kHexDigits[byte >> 4];
        line += kHexDigits[byte & 0xF];
    }
    return line + "\n";
}

// Reads back what LogLine wrote, all or nothing: a line damaged anywhere gives no log rather than
// a partly filled one.
std::optional<ImportLogBytes> LogIn(std::string_view text) {
    std::optional<std::string_view> line = LineOf(text, kLogComment);
    if (!line) return std::nullopt;
    std::size_t hash_at = line->find(kLogHash);
    if (hash_at == std::string_view::npos) return std::nullopt;
    std::optional<std::int64_t> size = Digits(line->substr(0, hash_at));
    std::string_view hex = line->substr(hash_at + kLogHash.size());
    ImportLogBytes log;
    // The length must fit exactly before the digits are indexed below; one digit too few would
    // read past the end, and anything after the hash is refused too.
    if (!size || hex.size() != 2 * log.hash.size()) return std::nullopt;
    log.size = static_cast<std::uint64_t>(*size);
    for (std::size_t i = 0; i < log.hash.size(); ++i) {
        // Only lower case digits are found, as LogLine writes them. The pair "a7" gives 10 and 7,
        // so 10 << 4 | 7 = 167.
        std::size_t high = kHexDigits.find(hex[2 * i]), low = kHexDigits.find(hex[2 * i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
        log.hash[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return log;
}

// Every metrics file marfin writes begins with this metric's help line: an old file that
// does not is not one of marfin's, and is never replaced.
constexpr std::string_view kLastRun = "marfin_last_run_timestamp_seconds";

platform::ReplacementRules MetricsRules() {
    platform::ReplacementRules rules;
    rules.role = "metrics file";
    // node_exporter reads only names ending in .prom: the new file's temporary name is
    // never taken for one.
    rules.temporary_prefix = ".marfin-metrics.";
    rules.refuse_other_than_regular = true;
    // Must stay the beginning of what MetricsText writes first. With another metric in front,
    // marfin would refuse its own file at the next run.
    rules.ours_begins_with = "# HELP " + std::string(kLastRun) + " ";
    return rules;
}

// A stamp of the history, "2026-12-23 14:05" in local time, in seconds since 1970.
std::optional<std::int64_t> StampSeconds(const std::string& stamp) {
    std::optional<platform::ClockReading> moment = history::ParseStamp(stamp);
    if (!moment) return std::nullopt;
    std::tm local{};
    // A tm counts years from 1900 and months from 0, so December 2026 is 126 and 11.
    local.tm_year = moment->year - 1900;
    local.tm_mon = moment->month - 1;
    local.tm_mday = moment->day;
    local.tm_hour = moment->hour;
    local.tm_min = moment->minute;
    // A negative value lets mktime find out whether daylight saving was in force at that date; a
    // fixed 0 would put summer stamps an hour off.
    local.tm_isdst = -1;  // as the clock was then
    std::time_t seconds = std::mktime(&local);
    if (seconds == -1) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

// Each network's latest mail: this run's moment where this run, recorded as a new import,
// gave it messages; else the history's latest run with mail before it.
void LatestMail(std::string& text, const RunOutcome& outcome) {
    // Without the history's answer the metric is left out whole, its help lines too.
    if (!outcome.latest_mail) return;
    const RunOutcome::LatestMail& latest = *outcome.latest_mail;
    // A repeat brings the same mail a second time, so its moment must not count as new mail; the
    // stamp from before the run stands.
    bool this_run_counts = outcome.recorded && !outcome.repeat;
    Metric(text, kLastMail,
           "When the network last had mail: the moment of the newest run of the history whose "
           "totals box gave it messages, in seconds since 1970 (to the minute); none for a "
           "network that never had.");
    // The two lists go by position: before[i] belongs to networks[i], as LatestMailBefore built
    // it. The second bound keeps a shorter list from being read past its end.
    for (std::size_t i = 0; i < outcome.networks.size() && i < latest.before.size(); ++i) {
        const history::NetworkTotals& network = outcome.networks[i];
        std::optional<std::string> stamp = latest.before[i];
        if (this_run_counts && network.messages > 0) stamp = latest.this_run;
        std::optional<std::int64_t> seconds = stamp ? StampSeconds(*stamp) : std::nullopt;
        // A network without a stamp, or with one that cannot be read, gets no sample; a 0 would
        // read as mail in 1970.
        if (seconds) Sample(text, kLastMail, Label("network", network.name), *seconds);
    }
}

}  // namespace

// Asks for the names in the order of outcome.networks, on which LatestMail relies when it pairs
// them by position. Networks must not be added or reordered between the two.
RunOutcome::LatestMail LatestMailBefore(const history::History& history,
                                        const history::RunRecord& run, const RunOutcome& outcome) {
    std::vector<std::string> names;
    for (const history::NetworkTotals& network : outcome.networks) names.push_back(network.name);
    return {run.stamp, history.LatestMail(names)};
}

std::string LabelValue(std::string_view cp437) {
    std::string value;
    for (char c : cp437) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise become a
        // negative number.
        std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(c));
        // Goes through the glyph's UTF-8 byte by byte. Bytes of a multibyte character are all 0x80
        // or above, so none of them can be mistaken for a character to escape.
        for (char g : glyph) {
            // The backslash goes in front and the character itself follows at the end of the loop;
            // a line feed instead becomes a backslash and the letter n, so the loop must skip its
            // own byte.
            if (g == '\\' || g == '"') value += '\\';
            if (g == '\n') {
                value += "\\n";
                continue;
            }
            value += g;
        }
    }
    return value;
}

MetricsMemory NextMemory(const MetricsMemory& earlier, const RunOutcome& outcome, int section,
                         std::int64_t end_time) {
    if (section != 0) return earlier;
    MetricsMemory next = earlier;
    next.last_success = end_time;
    // The history's word goes first where it recorded the run. Otherwise the log must be there as
    // well as equal, since two absent logs compare equal and would count as a repeat.
    bool repeat =
        outcome.recorded ? outcome.repeat : outcome.log.has_value() && outcome.log == earlier.log;
    if (repeat) {
        // last_new_import stays as it was: after a new import at 1000 and complete runs with the
        // same log at 2000 and 3000, it is still 1000, with repeats at 2 and last_success at 3000.
        ++next.repeats;
    } else {
        next.last_new_import = end_time;
        next.repeats = 0;
    }
    // A complete run without a log keeps the earlier one, so that a later run still has something
    // to be compared with.
    if (outcome.log) next.log = outcome.log;
    return next;
}

// Expects the memory NextMemory has already brought up to date, and writes it so that MemoryIn can
// read it back. The last run's metric must come first, for MetricsRules knows the file by it.
std::string MetricsText(const RunOutcome& outcome, int section, std::int64_t end_time,
                        const MetricsMemory& memory) {
    std::string text;
    Metric(text, kLastRun,
           "When the last run of marfin ended, complete or not, in seconds since 1970.");
    Sample(text, kLastRun, "", end_time);
    Metric(text, "marfin_last_run_section",
           "The section the last run stopped in (see marfin(1)); 0 when it completed.");
    Sample(text, "marfin_last_run_section", "", section);
    // Left out until a run has completed, so that a missing time is not shown as 1970; MemoryIn
    // reads the absence back as empty.
    if (memory.last_success) {
        Metric(text, kLastSuccess, "When a run of marfin last completed, in seconds since 1970.");
        Sample(text, kLastSuccess, "", *memory.last_success);
    }
    if (memory.last_new_import) {
        Metric(text, kLastNewImport,
               "When a complete run last read an import log not read before (that the "
               "history had not recorded, or without one, not the last complete run's), in "
               "seconds since 1970.");
        Sample(text, kLastNewImport, "", *memory.last_new_import);
    }
    Metric(text, kRepeats,
           "The complete runs since the last new import that read the same import log again; "
           "0 when the last one read a new log.");
    Sample(text, kRepeats, "", memory.repeats);
    if (outcome.reports_written) {
        Metric(text, "marfin_messages",
               "The messages of the last import that the network's box shows.");
        // The networks are gone through once for each metric, as the exposition format wants all
        // samples of a metric together in one group.
        for (const history::NetworkTotals& network : outcome.networks) {
            Sample(text, "marfin_messages", Label("network", network.name), network.messages);
        }
        Metric(text, "marfin_conferences_receiving_mail",
               "The network's conferences that received mail in the last import.");
        for (const history::NetworkTotals& network : outcome.networks) {
            Sample(text, "marfin_conferences_receiving_mail", Label("network", network.name),
                   network.receiving);
        }
        LatestMail(text, outcome);
    }
    // Depends on the import log and not on the reports, so a run that read the log and then
    // stopped still gives these figures.
    if (outcome.unlisted) {
        Metric(text, "marfin_messages_not_shown",
               "The messages of the last import that no box shows: for names that are no "
               "conference's, and in tally files that no box shows.");
        Sample(text, "marfin_messages_not_shown", "{cause=\"no_conference\"}",
               MessagesOfUnknownNames(*outcome.unlisted));
        Sample(text, "marfin_messages_not_shown", "{cause=\"no_box\"}",
               MessagesOfUnshownFiles(*outcome.unlisted));
        Metric(text, "marfin_messages_counted_again",
               "The messages of the last import that a second box shows again: names that "
               "conferences of several networks share.");
        Sample(text, "marfin_messages_counted_again", "", MessagesCountedAgain(*outcome.unlisted));
    }
    Metric(text, "marfin_build_info", "The version of marfin that wrote this file, as a label.");
    // The sample is a constant 1; what it tells is in the label.
    Sample(text, "marfin_build_info", Label("version", kVersion), 1);
    // Goes by the memory and not by this run's log, so a run that stopped carries the last
    // complete run's line on.
    if (memory.log) text += LogLine(*memory.log);
    return text;
}

// An empty text, as there is before the first run, gives an empty memory, from which the next
// complete run without a history counts as a new import.
MetricsMemory MemoryIn(std::string_view metrics_text) {
    MetricsMemory memory;
    memory.last_success = SampleIn(metrics_text, kLastSuccess);
    memory.last_new_import = SampleIn(metrics_text, kLastNewImport);
    memory.repeats = SampleIn(metrics_text, kRepeats).value_or(0);
    memory.log = LogIn(metrics_text);
    return memory;
}

void WriteMetricsFile(const std::string& path,
                      const std::function<std::string(std::string_view old_text)>& make) {
    platform::FileReplacement file(path, MetricsRules());
    // The old text is read and the new one written through the same replacement, so make can carry
    // the memory over. If make throws, neither Write nor Commit is reached.
    file.Write(make(file.OldText()));
    file.Commit();
}

void CheckMetricsFileEarly(const std::string& path) {
    platform::FileReplacement::CheckEarly(path, MetricsRules());
}

void CheckMetricsFile(const std::string& path) {
    platform::FileReplacement::Check(path, MetricsRules());
}

}  // namespace marfin::run
