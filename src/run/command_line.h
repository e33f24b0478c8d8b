// marfin's command line: options first, then the run parameters file. Everything after the
// first argument that is not an option is the file's name, the arguments joined by single
// blanks as the DOS command tail gives it, so that a name with blanks needs no quoting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/usage_error.h"
#include "history/retention.h"

namespace marfin::run {

// What a run is asked for besides its run parameters file.
struct RunOptions {
    std::string run_parameters;               // the command tail: the run parameters file's name
    bool summary = false;                     // --summary: one line on standard error at the end
    std::optional<std::string> metrics = {};  // --metrics FILE: the Prometheus text file
    std::optional<std::string> history = {};  // --history FILE: the mail history
    // --retention DAYS: conference rows kept per run this long
    int retention_days = history::kDefaultRetentionDays;
};

enum class Request { Run, Check, Help, Version };

struct CommandLine {
    Request request = Request::Run;
    RunOptions options;
};

std::variant<CommandLine, UsageError> ParseCommandLine(int argc, const char* const* argv);

// The usage text of --help, also shown after a usage error.
std::string_view Usage();

}  // namespace marfin::run
