// The run: the phases in their fixed order, each under its section number, walked two ways.
// A run changes the tally directory and writes the reports and its other files; a dry run
// (marfin --check) walks the same phases with nothing changed, made or locked, and hands
// what each phase found to its findings, so that the two cannot disagree on where a board
// stops. One trap turns a failure of either into its cause and section.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "bbs/conference_config.h"
#include "history/history.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "report/report_model.h"
#include "run/command_line.h"
#include "run/log_digest.h"
#include "run/run_parameters.h"
#include "tally/sort_cycle.h"
#include "tally/tally_names.h"
#include "tally/unlisted_mail.h"

namespace marfin::run {

// Runs the whole job. Returns the exit status: 0 after a complete run, otherwise the
// section number in force when the run failed; the cause goes to errors as one line.
int RunSequence(const RunOptions& options, platform::Console& console, std::FILE* errors);

// What a dry run hands its findings, each once the phases before it have passed.
class DryRunFindings {
public:
    virtual ~DryRunFindings() = default;
    // The run parameters, SYSDAT1.DAT and MCONF.DAT read; where the run writes, and the
    // history, checked.
    virtual void BbsFilesRead(const RunParameters& params, const std::string& system_name,
                              const bbs::ConferenceConfiguration& config,
                              const tally::TallyNames& names) = 0;
    // The tally directory checked against the BBS's files; its lock and stale files next.
    virtual void TallyDirectoryChecked(const RunParameters& params,
                                       const bbs::ConferenceConfiguration& config) = 0;
    // Each block of the import log as it is read.
    virtual void LogBlockRead(std::string_view block) = 0;
    // The log tallied and the tally files sorted; now is the run's one reading of the clock.
    virtual void ImportTallied(const RunParameters& params, const tally::UnlistedMail& unlisted,
                               const bbs::ConferenceConfiguration& config,
                               const platform::ClockReading& now) = 0;
    // The reports checked, and the history looked at before the run's record is checked.
    virtual void HistoryLookedAt(const std::string& path, const history::CheckedHistory& history,
                                 const LogDigest& log, const RunParameters& params) = 0;
    // Every phase passed: the boxes of the reports.
    virtual void Completed(const bbs::NetworkTable& networks, const tally::TallyNames& names,
                           const tally::SortedTallyFiles& sorted,
                           const report::ReportModel& model) = 0;
};

// How the phases failed: the cause, the section it stopped them in, and the stop signal
// that broke them off (0 for none).
struct Failure {
    std::string cause;
    int section = 0;
    int stop_signal = 0;
};

// The phases walked dry (marfin --check), trapped as a run's are: the failure a run would
// meet, or nothing when it would complete.
std::optional<Failure> DryRunSequence(const RunOptions& options, DryRunFindings& findings);

}  // namespace marfin::run
