// The run sequence, run or dry, and its error trap.
#include "run/run_sequence.h"

#include <ctime>
#include <new>
#include <optional>

#include "bbs/system_record.h"
#include "common/error.h"
#include "common/run_mode.h"
#include "platform/directory_lock.h"
#include "platform/path_walk.h"
#include "platform/stop_signal.h"
#include "report/colour_report.h"
#include "report/date_stamp.h"
#include "report/plain_report.h"
#include "run/bbs_files.h"
#include "run/exit_status.h"
#include "run/metrics.h"
#include "run/outcome.h"
#include "run/run_files.h"
#include "run/run_history.h"
#include "run/screen.h"
#include "tally/import_log.h"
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

// The phases, each a short sequence of named steps, and what they have come to: the trap
// takes from here the tally records not yet written out, with the directory lock held
// until they are, and the files the run knows by then.
class Phases {
public:
    Phases(const RunOptions& options, RunMode mode, platform::Console* console,
           DryRunFindings* findings, RunOutcome& outcome)
        : options_(options),
          mode_(mode),
          console_(console),
          findings_(findings),
          outcome_(outcome),
          files_(FilesOf(options)) {}

    void Run() {
        ReadBbsFiles();
        ClearTallyDirectory();
        TallyImportLog();
        SortTallyFiles();
        WriteReports();
        RecordInHistory();
        platform::ThrowIfStopRequested();  // a stop that came after the last file operation
        WriteMetrics();
        if (findings_) findings_->Completed(config_->networks, *names_, sorted_, *model_);
    }

    // The error trap's step: the tally files keep what record-by-record updates would have
    // left, the records of every file not yet written out.
    void WriteTallyFilesLeft() {
        if (tally_) tally_->WriteTallyFiles();
    }

    RunFiles& Files() { return files_; }

private:
    bool Dry() const { return mode_ == RunMode::DryRun; }

    // Sections 1 to 4: the BBS's files read; where the run writes, and the history, checked
    // before anything is changed.
    void ReadBbsFiles() {
        EnterSection(Section::RunParameters);
        params_ = ReadRunParameters(options_.run_parameters);
        files_.params = params_;
        EnterSection(Section::SystemRecord);
        system_name_ = bbs::ReadSystemRecord(params_->system_directory);
        if (console_) ShowWorking(*console_);
        EnterSection(Section::ConferenceConfiguration);
        config_ = bbs::LoadConferenceConfiguration(params_->conference_directory);
        files_.configuration = config_->path;
        names_.emplace(*config_);
        CheckWhereTheRunWrites(files_);
        if (options_.history) {
            EnterSection(Section::History);
            history::HistoryOptions history{.retention_days = options_.retention_days};
            if (Dry()) {
                checked_ = history::History::CheckToRecord(*options_.history, history);
            } else {
                history_.emplace(history::History::Open(*options_.history, history));
            }
        }
        if (findings_) findings_->BbsFilesRead(*params_, system_name_, *config_, *names_);
    }

    // Section 5: the tally directory checked, locked, and rid of the last run's tally files.
    void ClearTallyDirectory() {
        EnterSection(Section::StaleTallyFiles);
        CheckTallyDirectory();
        GuardBbsFiles(*params_, *config_, *names_, WrittenFiles(files_));
        if (findings_) findings_->TallyDirectoryChecked(*params_, *config_);
        if (Dry()) {
            platform::DirectoryLock::Check();
        } else {
            lock_ = platform::DirectoryLock::Acquire();
        }
        tally::DeleteStaleTallyFiles(*names_, mode_);
        tally_.emplace(*config_, *names_, mode_);
    }

    // Sections 6 to 17. The log's size and hash tell the history, and the metrics file, an
    // import seen before.
    void TallyImportLog() {
        bool digest = options_.history || options_.metrics;
        tally::LogBlockObserver observe;
        tally::LogHeaderObserver header_end;
        if (digest || findings_) {
            observe = [this, digest](std::string_view block) {
                if (digest) log_.See(block);
                if (findings_) findings_->LogBlockRead(block);
            };
        }
        if (options_.history)
            header_end = [this](std::uint64_t offset) { log_.HeaderEndsAt(offset); };
        outcome_.unlisted =
            tally::ReadImportLog(params_->import_log, *tally_, *config_, observe, header_end);
        if (digest) outcome_.log = ImportLogBytes{log_.Size(), log_.Hash()};
    }

    // Sections 18 to 21.
    void SortTallyFiles() {
        sorted_ = tally::RunTallySortCycle(config_->networks, *names_, *tally_);
        tally_.reset();
    }

    // Sections 22 to 27. The date stamp takes its fields from one reading of the clock,
    // here: the date line is the moment the reports are written, also in a run that goes
    // past midnight, and so is the history's stamp.
    void WriteReports() {
        now_ = platform::ReadClock();
        if (findings_) findings_->ImportTallied(*params_, *outcome_.unlisted, *config_, now_);
        report::ReportInput input{params_->report_base, system_name_, report::DateStampOf(now_),
                                  sorted_};
        model_ = report::WritePlainReport(input, config_->networks, mode_);
        report::WriteColourReport(params_->report_base, *model_, mode_);
        // The reports are in place: what follows cannot take them back.
        outcome_.networks = NetworkLines(*model_, config_->networks);
        outcome_.networks_in_box = model_->totals.size();
        outcome_.grand_total = model_->grand_total;
        outcome_.reports_written = !Dry();
    }

    // Section 28, with --history: the run recorded, or in a dry run checked as the
    // recording checks it, so that what a dry run says a run would do is what it does.
    void RecordInHistory() {
        if (!options_.history) return;
        EnterSection(Section::History);
        history::RunRecord record = MakeRunRecord(
            {now_, system_name_, log_, config_->networks, sorted_, *model_, *outcome_.unlisted});
        if (Dry()) {
            findings_->HistoryLookedAt(*options_.history, checked_, log_, *params_);
            history::CheckRunRecord(record, *options_.history);
            return;
        }
        try {
            if (options_.metrics) outcome_.latest_mail = LatestMailBefore(*history_, record, outcome_);
            outcome_.repeat = history_->Record(record) == history::Recorded::Repeat;
            outcome_.recorded = true;
            outcome_.after_recording = history_->AfterRecording();
        } catch (const Error& e) {
            outcome_.not_recorded = e.what();
            throw;
        }
    }

    // Section 29, with --metrics.
    void WriteMetrics() {
        if (!options_.metrics) return;
        EnterSection(Section::Metrics);
        if (Dry()) {
            CheckMetricsFile(*options_.metrics);
        } else {
            // The console goes out first: a run whose console cannot be written ends with 74,
            // and the metrics file then says so, not that the run completed.
            int end = console_->Flush() ? 0 : kConsoleFailed;
            RecordMetrics(*options_.metrics, outcome_, end, files_);
        }
    }

    const RunOptions& options_;
    RunMode mode_;
    platform::Console* console_;  // a run's; a dry run shows nothing there
    DryRunFindings* findings_;    // a dry run's
    RunOutcome& outcome_;
    RunFiles files_;

    std::optional<RunParameters> params_;
    std::string system_name_;
    std::optional<bbs::ConferenceConfiguration> config_;
    std::optional<tally::TallyNames> names_;
    std::optional<history::History> history_;
    history::CheckedHistory checked_;  // a dry run's
    platform::DirectoryLock lock_;
    std::optional<tally::ImportTally> tally_;
    LogDigest log_;
    tally::SortedTallyFiles sorted_;
    platform::ClockReading now_;
    std::optional<report::ReportModel> model_;
};

// The phases run through, or the failure they ended in; its section, for a failure raised
// outside every section, is the one in force. Called by a trap that holds the stop signals
// from then on (StopSignalsHeld), which it then asks for the one that stopped the phases.
std::optional<Failure> Trapped(Phases& phases) {
    std::optional<Failure> failure;
    try {
        phases.Run();
        return std::nullopt;
    } catch (const Error& e) {
        failure = Failure{e.what(), Number(e.InSection())};
    } catch (const std::bad_alloc&) {
        failure = Failure{"out of memory"};
    } catch (const std::exception& e) {
        failure = Failure{e.what()};
    }
    if (failure->section == 0) failure->section = Number(CurrentSection());
    return failure;
}

// The run and its error trap; the outcome gathers what the run came to.
int Run(const RunOptions& options, platform::Console& console, std::FILE* errors,
        RunOutcome& outcome) {
    ShowBanner(console);
    EnterSection(Section::RunParameters);
    Phases phases(options, RunMode::Run, &console, nullptr, outcome);
    std::optional<Failure> failure = Trapped(phases);
    if (!failure) {
        ShowDone(console);
        return kComplete;
    }
    // The trap has begun: a stop signal from here on waits until it has done its work.
    platform::StopSignalsHeld held;
    int section = failure->section;
    int stop_signal = platform::TakeStopSignal();
    std::string tally_failure;
    try {
        phases.WriteTallyFilesLeft();
    } catch (const std::exception& e) {
        tally_failure = e.what();
    }
    ShowErrorLine(console, section);
    if (stop_signal != 0) {
        std::fprintf(errors, "marfin: stopped by %s in section %d\n",
                     platform::SignalName(stop_signal).c_str(), section);
    } else {
        std::fprintf(errors, "marfin: %s\n", failure->cause.c_str());
    }
    if (!tally_failure.empty()) std::fprintf(errors, "marfin: %s\n", tally_failure.c_str());
    // The metrics file tells of a failed run too, unless it was the file that failed.
    if (options.metrics && section != Number(Section::Metrics)) {
        try {
            RecordMetrics(*options.metrics, outcome, section, phases.Files());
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
    // A failure once the history had recorded the run, which did not undo it, is told.
    if (!outcome.after_recording.empty()) {
        std::fprintf(errors, "marfin: %s\n", outcome.after_recording.c_str());
    }
    if (options.summary) std::fprintf(errors, "%s\n", SummaryLine(outcome).c_str());
    return outcome.status;
}

std::optional<Failure> DryRunSequence(const RunOptions& options, DryRunFindings& findings) {
    platform::WalkScope walks;  // the current directory's way up is looked at once
    RunOutcome outcome;
    Phases phases(options, RunMode::DryRun, nullptr, &findings, outcome);
    std::optional<Failure> failure = Trapped(phases);
    if (!failure) return std::nullopt;
    platform::StopSignalsHeld held;
    failure->stop_signal = platform::TakeStopSignal();
    return failure;
}

}  // namespace marfin::run
