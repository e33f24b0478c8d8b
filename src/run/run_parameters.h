// The run parameters file: four DOS text lines naming the conference-configuration
// directory, the system data directory, the import log and the report base path.
#pragma once

#include <string>
#include <string_view>

namespace marfin::run {

struct RunParameters {
    std::string conference_directory;  // line 1, joined directly in front of "MCONF.DAT"
    std::string system_directory;      // line 2, joined directly in front of "SYSDAT1.DAT"
    std::string import_log;            // line 3, the whole name of the import log
    std::string report_base;           // line 4, joined in front of ".BBS" and ".ANS"
    std::string path;                  // the file the four lines were read from
};

// The file name the command line gives: blanks at its start skipped, a-z upper-cased,
// everything else (blanks inside and at the end included) kept.
std::string RunParametersFileName(std::string_view command_line);

// Reads the four lines, exactly as they stand, from the file the command line names:
// the name as typed when it exists, else its upper-cased form.
RunParameters ReadRunParameters(std::string_view command_line);

}  // namespace marfin::run
