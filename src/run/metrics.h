// The Prometheus text file of --metrics, for node_exporter's textfile collector: the last
// run's time and section, the last success's time, and per network the messages and the
// conferences receiving mail the reports show, with the messages no box shows by cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/outcome.h"

namespace marfin::run {

// The file's text for a run that ended at end_time (seconds since 1970) in section
// (0: complete). last_success: when a run last completed, if one ever did.
std::string MetricsText(const RunOutcome& outcome, int section, std::int64_t end_time,
                        std::optional<std::int64_t> last_success);

// The last success's time as an earlier file of MetricsText gives it, or nothing.
std::optional<std::int64_t> LastSuccessIn(std::string_view metrics_text);

// A label value as the exposition format writes it between its quotes: UTF-8 (a name's
// code page 437 bytes as their glyphs), with backslash, double quote and line feed escaped.
std::string LabelValue(std::string_view cp437);

// Replaces the file at path with the text, whole (the section in force on failure).
void WriteMetricsFile(const std::string& path, std::string_view text);

}  // namespace marfin::run
