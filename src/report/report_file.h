// Replacing a report so that the BBS never shows a truncated one and can still read it:
// the new text goes to an unnamed file in the report's directory, is synced, named and
// renamed over the old report, keeping its owner, group and mode. A symbolic link is
// followed to the file it names; a report that cannot be replaced beside itself (shared
// hard links, a directory the run may not change) but may be written is rewritten in place.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace marfin::report {

class ReportFile {
public:
    // Prepares the file for report_base + extension (a name as the sysop wrote it); role
    // is what the cause line calls the report ("plain report"). Refuses a report that is
    // one of the BBS's files or has no write permission bit.
    ReportFile(const std::string& report_base, std::string_view extension, std::string_view role);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const std::string& Target() const { return target_; }

    // Writes bytes as the whole report and puts it in the target's place.
    void Commit(std::string_view bytes);

private:
    // How the new text reaches the report's name.
    enum class Way {
        Unnamed,  // an O_TMPFILE file, linked under a temporary name and renamed, or
                  // under the report's own name when there is no report yet
        Named,    // a temporary name from the start, renamed
        InPlace,  // the old report itself, emptied and rewritten
    };
    struct OldReport {
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool regular;
        bool shared;  // more than one hard link
    };

    platform::File Open();
    platform::File OpenInPlace();
    [[noreturn]] void FailCreate(int errno_value, const char* action = "cannot create ") const;
    void KeepOwnerAndMode();
    int GiveName();
    int LinkAs(const std::string& name);
    void FallBackInPlace(std::string_view bytes, const std::string& action, int errno_value);
    void WriteInPlace(std::string_view bytes);
    void Committed();
    bool MayWriteInPlace() const { return old_ && old_->regular; }

    std::string report_base_;
    std::string target_;     // as the run parameters name it
    std::string path_;       // the file replaced: symbolic links followed
    std::string directory_;  // where path_ lies
    std::string temporary_;  // the short temporary name beside path_
    std::string role_;
    std::optional<OldReport> old_;
    Way way_ = Way::Unnamed;
    bool temporary_exists_ = false;
    std::optional<platform::File> file_;
    bool committed_ = false;
};

}  // namespace marfin::report
