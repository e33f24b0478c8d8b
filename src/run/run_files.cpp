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
    // When this is set the two fields below stay empty, since device and inode already tell the
    // file whatever name or link leads to it.
    std::optional<platform::FileIdentity> file;
    std::optional<platform::FileIdentity> directory;
    std::string name;
};

Place PlaceOf(const std::string& path) {
    Place place{platform::IdentityOf(path), std::nullopt, {}};
    if (!place.file) {
        place.directory = platform::IdentityOf(platform::DirectoryOf(path));
        // For a path without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the
        // name.
        place.name = path.substr(path.rfind('/') + 1);
    }
    return place;
}

bool SamePlace(const Place& a, const Place& b) {
    // A file that is there and a name that is not can never be the same place. When both are
    // missing, their directory must be found and the last names agree to the letter.
    if (a.file || b.file) return a.file && a.file == b.file;
    return a.directory && a.directory == b.directory && a.name == b.name;
}

// The files the run reads and the reports, their names looked up once the run parameters
// are known (before, only the run parameters file's names are).
const std::vector<KnownFile>& OthersOf(RunFiles& files) {
    // An empty list means not looked up yet; otherwise the names found at the first call serve
    // again, so the history's check reuses those of the metrics file.
    if (files.others.empty()) {
        for (platform::GuardedFile& file : ReadFiles(files)) {
            files.others.push_back({std::move(file.path), std::move(file.what)});
        }
        if (files.params) {
            const std::string& base = files.params->report_base;
            files.others.push_back(
                {platform::ResolveDosName(base + ".BBS"), "the plain report", true});
            files.others.push_back(
                {platform::ResolveDosName(base + ".ANS"), "the colour report", true});
        }
    }
    return files.others;
}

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
    // Drops leading spaces. A tail of nothing but spaces gives npos, which the minimum turns into
    // its size, leaving an empty tail instead of removing too much.
    tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
    return {{platform::ResolveDosName(tail), "the run parameters file"},
            {platform::ResolveDosName(RunParametersFileName(tail)), "the run parameters file"}};
}

// Throws at the first file that is the same place as path, and returns quietly when there is none.
// The place of path is found once, that of each other file as it is compared.
void RefuseAnotherRunFile(const std::string& path, Written written, RunFiles& files) {
    const Place place = PlaceOf(path);
    auto refuse = [&](const std::string& other, const std::string& what, const char* use) {
        if (!SamePlace(place, PlaceOf(other))) return;
        throw Error(
            Cause(written == Written::Metrics ? "cannot write metrics file" : "cannot use history",
                  path, "it is " + what + " '" + Printable(other) + "', " + use));
    };
    for (const KnownFile& other : OthersOf(files)) {
        refuse(other.path, other.what,
               other.report ? "which the run writes as such" : "which marfin only reads");
    }
    // The pair is checked from the metrics file's side only, which is enough while both files pass
    // through here, as they do in CheckWhereTheRunWrites.
    if (files.history && written == Written::Metrics) {
        refuse(*files.history, "the history", "which the run records in");
    }
    // Without the run parameters the list holds only the possible names of their file. Kept, it
    // would pass for complete, and later checks would miss the reports and the other files read.
    if (!files.params) files.others.clear();  // looked up again once the names are known
}

// Each section is entered before its check, so that an Error thrown there is counted to the file
// it is about. The first failure ends the checks.
void CheckWhereTheRunWrites(RunFiles& files) {
    if (files.params) {
        EnterSection(Section::PlainReport);
        report::ReportFile::CheckEarly(files.params->report_base, ".BBS", "plain report");
        EnterSection(Section::ColourReport);
        report::ReportFile::CheckEarly(files.params->report_base, ".ANS", "colour report");
    }
    if (files.metrics) {
        EnterSection(Section::Metrics);
        // Comes before the check of the file's own content, so a metrics path that names the
        // history or an input is refused with that as the reason.
        RefuseAnotherRunFile(*files.metrics, Written::Metrics, files);
        CheckMetricsFileEarly(*files.metrics);
    }
    if (files.history) {
        EnterSection(Section::History);
        RefuseAnotherRunFile(*files.history, Written::History, files);
    }
}

void CheckTallyDirectory() {
    platform::CheckCurrentDirectoryKept(
        "cannot use the tally directory",
        "marfin running as root writes only where no other user can write");
}

// Lists only the files whose options were given; with neither, the list is empty.
std::vector<platform::GuardedFile> WrittenFiles(const RunFiles& files) {
    std::vector<platform::GuardedFile> written;
    if (files.history) written.push_back({*files.history, "the history"});
    if (files.metrics) written.push_back({*files.metrics, "the metrics file"});
    return written;
}

}  // namespace marfin::run
