// The metrics file's text and its replacement.
#include "run/metrics.h"

#include "common/cp437.h"
#include "platform/file.h"
#include "platform/replace_file.h"

namespace marfin::run {

namespace {

void Metric(std::string& text, std::string_view name, std::string_view help) {
    text += "# HELP ";
    text += name;
    text += ' ';
    text += help;
    text += "\n# TYPE ";
    text += name;
    text += " gauge\n";
}

void Sample(std::string& text, std::string_view name, std::string_view labels, std::int64_t value) {
    text += name;
    text += labels;
    text += ' ';
    text += std::to_string(value);
    text += '\n';
}

std::string Label(std::string_view label, std::string_view cp437) {
    return "{" + std::string(label) + "=\"" + LabelValue(cp437) + "\"}";
}

constexpr std::string_view kLastSuccess = "marfin_last_success_timestamp_seconds";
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
    rules.ours_begins_with = "# HELP " + std::string(kLastRun) + " ";
    return rules;
}

}  // namespace

std::string LabelValue(std::string_view cp437) {
    std::string value;
    for (char c : cp437) {
        std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(c));
        for (char g : glyph) {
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

std::string MetricsText(const RunOutcome& outcome, int section, std::int64_t end_time,
                        std::optional<std::int64_t> last_success) {
    std::string text;
    Metric(text, kLastRun,
           "When the last run of marfin ended, complete or not, in seconds since 1970.");
    Sample(text, kLastRun, "", end_time);
    Metric(text, "marfin_last_run_section",
           "The section the last run stopped in (see marfin(1)); 0 when it completed.");
    Sample(text, "marfin_last_run_section", "", section);
    if (last_success) {
        Metric(text, kLastSuccess, "When a run of marfin last completed, in seconds since 1970.");
        Sample(text, kLastSuccess, "", *last_success);
    }
    if (outcome.reports_written) {
        Metric(text, "marfin_messages",
               "The messages of the last import that the network's box shows.");
        for (const history::NetworkTotals& network : outcome.networks) {
            Sample(text, "marfin_messages", Label("network", network.name), network.messages);
        }
        Metric(text, "marfin_conferences_receiving_mail",
               "The network's conferences that received mail in the last import.");
        for (const history::NetworkTotals& network : outcome.networks) {
            Sample(text, "marfin_conferences_receiving_mail", Label("network", network.name),
                   network.receiving);
        }
    }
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
    return text;
}

std::optional<std::int64_t> LastSuccessIn(std::string_view metrics_text) {
    std::string prefix = std::string(kLastSuccess) + " ";
    for (std::size_t at = 0; at < metrics_text.size();) {
        std::size_t end = metrics_text.find('\n', at);
        std::string_view line =
            metrics_text.substr(at, end == std::string_view::npos ? end : end - at);
        if (line.substr(0, prefix.size()) == prefix) {
            std::int64_t value = 0;
            std::string_view digits = line.substr(prefix.size());
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            for (char c : digits) value = value * 10 + (c - '0');
            return value;
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

void WriteMetricsFile(const std::string& path,
                      const std::function<std::string(std::string_view old_text)>& make) {
    platform::FileReplacement file(path, MetricsRules());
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
