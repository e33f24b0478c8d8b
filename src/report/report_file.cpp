// The rules of a display file's replacement, and a report's file under them.
#include "report/report_file.h"

#include "common/error.h"
#include "platform/dos_name.h"

namespace marfin::report {

namespace {

// A display file's rules for its replacement, for the reports and the bulletins alike:
// role is what the cause line calls the file ("plain report"), note what causes add where
// it cannot be prepared (the run parameter its name came from).
platform::ReplacementRules DisplayFileRules(std::string_view role, std::string note) {
    platform::ReplacementRules rules;
    rules.role = role;
    rules.note = std::move(note);
    rules.temporary_prefix = "~MF";  // with its 5 random characters, an 8.3 name
    rules.refuse_write_protected = true;
    rules.rewrite_in_place = true;
    return rules;
}

platform::ReplacementRules ReportRules(const std::string& report_base, std::string_view role) {
    return DisplayFileRules(role, RunParameterNote(4, "report base", report_base, false));
}

}  // namespace

ReportFile::ReportFile(const std::string& report_base, std::string_view extension,
                       std::string_view role)
    : file_(platform::ResolveDosName(report_base + std::string(extension)),
            ReportRules(report_base, role)) {}

ReportFile::ReportFile(const std::string& base, std::string_view extension, std::string_view role,
                       std::string note)
    : file_(platform::ResolveDosName(base + std::string(extension)),
            DisplayFileRules(role, std::move(note))) {}

void ReportFile::Check(const std::string& report_base, std::string_view extension,
                       std::string_view role) {
    platform::FileReplacement::Check(platform::ResolveDosName(report_base + std::string(extension)),
                                     ReportRules(report_base, role));
}

void ReportFile::CheckEarly(const std::string& report_base, std::string_view extension,
                            std::string_view role) {
    // A report has no content of its own to be recognised by: only root's way is looked at.
    if (!platform::KeptFromOthersForThisUser()) return;
    platform::FileReplacement::CheckEarly(
        platform::ResolveDosName(report_base + std::string(extension)),
        ReportRules(report_base, role));
}

void ReportFile::Commit(std::string_view bytes) {
    file_.Write(bytes);
    file_.Commit();
}

}  // namespace marfin::report
