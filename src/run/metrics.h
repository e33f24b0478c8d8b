// The Prometheus text file of --metrics, for node_exporter's textfile collector: the last
// run's time and section, the last success's and the last new import's time, and per
// network the messages and the conferences receiving mail the reports show (with
// --history, its latest mail too), with the messages no box shows by cause. What one run
// hands the next is read back from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "history/history.h"
#include "run/outcome.h"

namespace marfin::run {

// What the file carries from run to run: when a run last completed, when one last read an
// import log that was new, the complete runs since then that read the same log again, and
// that log's size and hash.
struct MetricsMemory {
    std::optional<std::int64_t> last_success;
    std::optional<std::int64_t> last_new_import;
    std::int64_t repeats = 0;
    std::optional<ImportLogBytes> log;
    bool operator==(const MetricsMemory&) const = default;
};

// The memory a run that ended at end_time in section (0: complete) leaves, from the one
// the earlier file held. A complete run's import is new unless the history says it is a
// repeat, or, without a history, unless its log has the size and hash of the last
// complete run's; a run that stopped changes nothing of it.
MetricsMemory NextMemory(const MetricsMemory& earlier, const RunOutcome& outcome, int section,
                         std::int64_t end_time);

// What the history says, before the run is recorded, of each network's latest mail
// (marfin_network_last_mail_timestamp_seconds).
RunOutcome::LatestMail LatestMailBefore(const history::History& history,
                                        const history::RunRecord& run, const RunOutcome& outcome);

// The file's text for a run that ended at end_time (seconds since 1970) in section
// (0: complete), with the memory it leaves.
std::string MetricsText(const RunOutcome& outcome, int section, std::int64_t end_time,
                        const MetricsMemory& memory);

// The memory an earlier file of MetricsText holds; what it lacks or cannot be read is left
// empty.
MetricsMemory MemoryIn(std::string_view metrics_text);

// A label value as the exposition format writes it between its quotes: UTF-8 (a name's
// code page 437 bytes as their glyphs), with backslash, double quote and line feed escaped.
std::string LabelValue(std::string_view cp437);

// Replaces the file at path, whole, with the text make gives for the old file's text (""
// where there is none), the section in force on failure. An old file that is not empty
// and not a metrics file of marfin's (by its first line) is refused, left as it is.
void WriteMetricsFile(const std::string& path,
                      const std::function<std::string(std::string_view old_text)>& make);

// What preparing the replacement would refuse before a run changes anything (as root, a
// directory another user could change; a file that is not marfin's), and everything it
// would refuse (marfin --check): the Error it would throw.
void CheckMetricsFileEarly(const std::string& path);
void CheckMetricsFile(const std::string& path);

}  // namespace marfin::run
