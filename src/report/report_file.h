// Replacing a report so that the BBS never shows a truncated one and can still read it:
// the one way every file is replaced, with a report's rules: a write-protected report is
// refused, one with other hard links (or bind-mounted) is rewritten in place, and causes
// name the run parameter the report's name came from.
#pragma once

#include <string>
#include <string_view>

#include "platform/replace_file.h"

namespace marfin::report {

class ReportFile {
public:
    // Prepares the file for report_base + extension (a name as the sysop wrote it); role
    // is what the cause line calls the report ("plain report").
    ReportFile(const std::string& report_base, std::string_view extension, std::string_view role);
    // The same for a display file whose name came from elsewhere (the bulletins): note is
    // what causes add where it cannot be prepared.
    ReportFile(const std::string& base, std::string_view extension, std::string_view role,
               std::string note);

    // What preparing the file would find, changing nothing (marfin --check): throws the
    // Error the constructor would throw.
    static void Check(const std::string& report_base, std::string_view extension,
                      std::string_view role);
    // Of that, what a run must know before it changes anything (FileReplacement::CheckEarly).
    static void CheckEarly(const std::string& report_base, std::string_view extension,
                           std::string_view role);

    // Writes bytes as the whole report and puts it in the target's place.
    void Commit(std::string_view bytes);

private:
    platform::FileReplacement file_;
};

}  // namespace marfin::report
