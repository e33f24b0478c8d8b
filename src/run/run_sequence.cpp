// The run sequence and its error trap.
#include "run/run_sequence.h"

#include <ctime>
#include <new>
#include <optional>

#include "bbs/conference_config.h"
#include "bbs/system_record.h"
#include "common/error.h"
#include "history/history.h"
#include "platform/clock.h"
#include "platform/directory_lock.h"
#include "platform/path_walk.h"
#include "platform/stop_signal.h"
#include "report/colour_report.h"
#include "report/date_stamp.h"
#include "report/plain_report.h"
#include "run/bbs_files.h"
#include "run/exit_status.h"
#include "run/log_digest.h"
#include "run/metrics.h"
#include "run/outcome.h"
#include "run/run_files.h"
#include "run/run_history.h"
#include "run/run_parameters.h"
#include "run/screen.h"
#include "tally/import_log.h"
#include "tally/sort_cycle.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

namespace marfin::run {

namespace {

// The metrics file of a run that ended in section (0: complete), never one of the run's
// other files, with what the file's earlier text hands on: the last success, the last new
// import and its log.
void RecordMetrics(const std::string& path, const RunOutcome& outcome, int section,
                   RunFiles& files) {
    RefuseAnotherRunFile(path, Written::Metrics, files);
    std::int64_t now = std::time(nullptr);
    WriteMetricsFile(path, [&](std::string_view old_text) {
        return MetricsText(outcome, section, now,
                           NextMemory(MemoryIn(old_text), outcome, section, now));
    });
}

// What the trap still needs when the run fails: the tally records not yet written out,
// the directory lock, held until they are, and the files the run knows by then.
struct OpenTally {
    platform::DirectoryLock lock;
    std::optional<tally::ImportTally> tally;
    RunFiles files;
};

void Phases(const RunOptions& options, platform::Console& console, OpenTally& open,
            RunOutcome& outcome) {
    EnterSection(Section::RunParameters);
    RunParameters params = ReadRunParameters(options.run_parameters);
    open.files.params = params;
    EnterSection(Section::SystemRecord);
    std::string system_name = bbs::ReadSystemRecord(params.system_directory);
    ShowWorking(console);

    EnterSection(Section::ConferenceConfiguration);
    bbs::ConferenceConfiguration config =
        bbs::LoadConferenceConfiguration(params.conference_directory);
    open.files.configuration = config.path;
    tally::TallyNames names(config);
    // Where the run writes, and the history, are checked before anything is changed.
    CheckWhereTheRunWrites(open.files);
    std::optional<history::History> history;
    if (options.history) {
        EnterSection(Section::History);
        history.emplace(
            history::History::Open(*options.history, {.retention_days = options.retention_days}));
    }
    EnterSection(Section::StaleTallyFiles);
    CheckTallyDirectory();
    GuardBbsFiles(params, config, names, WrittenFiles(open.files));
    open.lock = platform::DirectoryLock::Acquire();
    tally::DeleteStaleTallyFiles(names);
    open.tally.emplace(config, names);
    // The log's size and hash tell the history, and the metrics file, an import seen before.
    LogDigest log;
    tally::LogBlockObserver observe;
    tally::LogHeaderObserver header_end;
    if (history || options.metrics) observe = [&log](std::string_view block) { log.See(block); };
    if (history) header_end = [&log](std::uint64_t offset) { log.HeaderEndsAt(offset); };
    outcome.unlisted =
        tally::ReadImportLog(params.import_log, *open.tally, config, observe, header_end);
    if (observe) outcome.log = ImportLogBytes{log.Size(), log.Hash()};
    tally::SortedTallyFiles sorted = tally::RunTallySortCycle(config.networks, names, *open.tally);
    open.tally.reset();
    // The date step and the time step take their fields from one reading of the clock,
    // here: the date line is the moment the reports are written, also in a run that goes
    // past midnight, and so is the history's stamp.
    const platform::ClockReading now = platform::ReadClock();
    report::DateStamp stamp = report::DateStep(now.date);
    report::TimeStep(stamp, now.time);

    report::ReportInput input{params.report_base, system_name, stamp, sorted};
    report::ReportModel model = report::WritePlainReport(input, config.networks);
    report::WriteColourReport(params.report_base, model);
    // The reports are in place: what follows cannot take them back.
    outcome.networks = NetworkLines(model, config.networks);
    outcome.networks_in_box = model.totals.size();
    outcome.grand_total = model.grand_total;
    outcome.reports_written = true;
    if (history) {
        EnterSection(Section::History);
        try {
            history::RunRecord record =
                MakeRunRecord({now.date, now.time, system_name, log, config.networks, sorted, model,
                               *outcome.unlisted});
            if (options.metrics) outcome.latest_mail = LatestMailBefore(*history, record, outcome);
            outcome.repeat = history->Record(record) == history::Recorded::Repeat;
            outcome.recorded = true;
        } catch (const Error& e) {
            outcome.not_recorded = e.what();
            throw;
        }
    }
    platform::ThrowIfStopRequested();  // a stop that came after the last file operation
    if (options.metrics) {
        EnterSection(Section::Metrics);
        RecordMetrics(*options.metrics, outcome, 0, open.files);
    }
}

// The run and its error trap; the outcome gathers what the run came to.
int Run(const RunOptions& options, platform::Console& console, std::FILE* errors,
        RunOutcome& outcome) {
    ShowBanner(console);
    EnterSection(Section::RunParameters);
    std::string cause;
    int section = 0;
    OpenTally open{{}, std::nullopt, FilesOf(options)};
    try {
        Phases(options, console, open, outcome);
        ShowDone(console);
        return kComplete;
    } catch (const Error& e) {
        cause = e.what();
        section = Number(e.InSection());
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
    } catch (const std::exception& e) {
        cause = e.what();
    }
    // The trap has begun: a stop signal from here on waits until it has done its work.
    platform::StopSignalsHeld held;
    if (section == 0) section = Number(CurrentSection());
    int stop_signal = platform::TakeStopSignal();
    // Tally files keep what record-by-record updates would have left: the records of
    // every file not yet written out.
    if (open.tally) {
        try {
            open.tally->WriteTallyFiles();
        } catch (const std::exception&) {
        }
    }
    ShowErrorLine(console, section);
    if (stop_signal != 0) {
        std::fprintf(errors, "marfin: stopped by %s in section %d\n",
                     platform::SignalName(stop_signal).c_str(), section);
    } else {
        std::fprintf(errors, "marfin: %s\n", cause.c_str());
    }
    // The metrics file tells of a failed run too, unless it was the file that failed.
    if (options.metrics && section != Number(Section::Metrics)) {
        try {
            RecordMetrics(*options.metrics, outcome, section, open.files);
        } catch (const std::exception& e) {
            std::fprintf(errors, "marfin: %s\n", e.what());
        }
    }
    return stop_signal != 0 ? kSignalBase + stop_signal : section;
}

}  // namespace

int RunSequence(const RunOptions& options, platform::Console& console, std::FILE* errors) {
    platform::WalkScope walks;  // the current directory's way up is looked at once a run
    RunOutcome outcome;
    outcome.status = Run(options, console, errors, outcome);
    if (options.summary) std::fprintf(errors, "%s\n", SummaryLine(outcome).c_str());
    return outcome.status;
}

}  // namespace marfin::run
