// The run's files compared by device and inode, and the early checks of where it writes.
#include "run/run_files.h"

#include <algorithm>

#include "common/error.h"
#include "platform/dos_name.h"
#include "platform/path_walk.h"
#include "report/report_file.h"
#include "run/bbs_files.h"
#include "run/metrics.h"

namespace marfin::run {

namespace {

// Where a name is: its file, or for a name not there yet, its directory and last name.
struct Place {
    std::optional<platform::FileIdentity> file;
    std::optional<platform::FileIdentity> directory;
    std::string name;
};

Place PlaceOf(const std::string& path) {
    Place place{platform::IdentityOf(path), std::nullopt, {}};
    if (!place.file) {
        place.directory = platform::IdentityOf(platform::DirectoryOf(path));
        place.name = path.substr(path.rfind('/') + 1);
    }
    return place;
}

bool SamePlace(const Place& a, const Place& b) {
    if (a.file || b.file) return a.file && a.file == b.file;
    return a.directory && a.directory == b.directory && a.name == b.name;
}

// Another file of the run, and what the cause says the run does with it.
struct OtherFile {
    std::string path;
    std::string what;
    const char* use;
};

}  // namespace

RunFiles FilesOf(const RunOptions& options) {
    return {options.run_parameters, std::nullopt, std::nullopt, options.history, options.metrics};
}

std::vector<platform::GuardedFile> ReadFiles(const RunFiles& files) {
    if (files.params) {
        return BbsFiles(*files.params, files.configuration.value_or(platform::ResolveDosName(
                                           files.params->conference_directory + "MCONF.DAT")));
    }
    // Not read yet: the names it is looked for under.
    std::string_view tail = files.command_tail;
    tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
    return {{platform::ResolveDosName(tail), "the run parameters file"},
            {platform::ResolveDosName(RunParametersFileName(tail)), "the run parameters file"}};
}

void RefuseAnotherRunFile(const std::string& path, Written written, const RunFiles& files) {
    std::vector<OtherFile> others;
    for (const platform::GuardedFile& file : ReadFiles(files)) {
        others.push_back({file.path, file.what, "which marfin only reads"});
    }
    if (files.params) {
        const std::string& base = files.params->report_base;
        others.push_back({platform::ResolveDosName(base + ".BBS"), "the plain report",
                          "which the run writes as such"});
        others.push_back({platform::ResolveDosName(base + ".ANS"), "the colour report",
                          "which the run writes as such"});
    }
    if (files.history && written == Written::Metrics) {
        others.push_back({*files.history, "the history", "which the run records in"});
    }
    const Place place = PlaceOf(path);
    for (const OtherFile& other : others) {
        if (!SamePlace(place, PlaceOf(other.path))) continue;
        throw Error(
            Cause(written == Written::Metrics ? "cannot write metrics file" : "cannot use history",
                  path, "it is " + other.what + " '" + Printable(other.path) + "', " + other.use));
    }
}

void CheckWhereTheRunWrites(const RunFiles& files) {
    if (files.params) {
        EnterSection(Section::PlainReport);
        report::ReportFile::CheckEarly(files.params->report_base, ".BBS", "plain report");
        EnterSection(Section::ColourReport);
        report::ReportFile::CheckEarly(files.params->report_base, ".ANS", "colour report");
    }
    if (files.metrics) {
        EnterSection(Section::Metrics);
        RefuseAnotherRunFile(*files.metrics, Written::Metrics, files);
        CheckMetricsFileEarly(*files.metrics);
    }
    if (files.history) {
        EnterSection(Section::History);
        RefuseAnotherRunFile(*files.history, Written::History, files);
    }
}

void CheckTallyDirectory() {
    std::string refusal = platform::RefusalOfCurrentDirectory(
        "cannot use the tally directory",
        "marfin running as root writes only where no other user can write");
    if (!refusal.empty()) throw Error(refusal);
}

std::vector<platform::GuardedFile> WrittenFiles(const RunFiles& files) {
    std::vector<platform::GuardedFile> written;
    if (files.history) written.push_back({*files.history, "the history"});
    if (files.metrics) written.push_back({*files.metrics, "the metrics file"});
    return written;
}

}  // namespace marfin::run
