// Replacing a report safely: the new report is written to a temporary file beside the
// target, flushed and synced, and renamed into place, so the BBS never shows a
// truncated report. A replaced report keeps the old file's permission bits; a new one
// gets 0666 less the umask. A report never committed leaves no temporary file behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace marfin::report {

class ReportFile {
public:
    // Creates the temporary file for report_base + extension (a name as the sysop wrote
    // it); role is what the cause line calls the report ("plain report").
    ReportFile(const std::string& report_base, std::string_view extension, std::string_view role);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const std::string& Target() const { return target_; }

    // Writes bytes as the whole report and puts it in the target's place.
    void Commit(std::string_view bytes);

private:
    std::string report_base_;
    std::string target_;
    std::string directory_;
    std::string temporary_;
    std::string role_;
    platform::File file_;
    bool committed_ = false;
};

}  // namespace marfin::report
