// The files a run knows by name as it goes, and the checks made on the files it writes
// besides its tally files (the reports, the history, the metrics file) before it changes
// anything: none of them may be a file the run reads or another it writes, a metrics file
// is replaced only when it is marfin's, and as root each lies where no other user can
// write.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbs/conference_config.h"
#include "platform/file_identity.h"
#include "run/command_line.h"
#include "run/run_parameters.h"

namespace marfin::run {

// A file the run reads, or a report, under the name the run finds it by.
struct KnownFile {
    std::string path;
    std::string what;     // "the conference configuration"
    bool report = false;  // a file the run writes (a report), not one it only reads
};

// What the run knows of its files, as far as it has got; their names are looked up only
// when a file the run writes is compared with them.
struct RunFiles {
    std::string command_tail;                  // names the run parameters file
    std::optional<RunParameters> params;       // once read: the other files the run reads
    std::optional<std::string> configuration;  // MCONF.DAT as it was found, once read
    std::optional<std::string> history, metrics;
    // The files the run reads and the reports, looked up once the run parameters are read:
    // what the history and the metrics file are compared with.
    std::vector<KnownFile> others = {};
};

// What a run knows before it reads anything: the names its options give.
RunFiles FilesOf(const RunOptions& options);

// The files the run reads, under the names it reads them by: the run parameters file
// (before it is read, the names it may have), SYSDAT1.DAT, MCONF.DAT, the import log.
std::vector<platform::GuardedFile> ReadFiles(const RunFiles& files);

// Between section 4 and section 5, in the sections of the files: as root, the way to each
// report (22 and 25); the metrics file (29), which must be none of the run's other files
// and, when it is there, marfin's own; the history (28), which must be none of the files
// the run reads nor a report. What else would stop the replacement of a report or the
// metrics file is found where the run writes it, as before.
void CheckWhereTheRunWrites(RunFiles& files);

// Stops the run when path, the history or the metrics file, is one of the files the run
// reads, a report, or (the metrics file) the history: by device and inode, or for a name
// not there yet, by its directory and last name.
enum class Written { History, Metrics };
void RefuseAnotherRunFile(const std::string& path, Written written, RunFiles& files);

// Section 5, as root: the tally directory, the current one, must be one that no other user
// can write, on a way no other user can change.
void CheckTallyDirectory();

// The history and the metrics file as files no tally or work file may be.
std::vector<platform::GuardedFile> WrittenFiles(const RunFiles& files);

}  // namespace marfin::run
