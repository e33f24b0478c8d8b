// Reading the run parameters file (section 1).
#include "run/run_parameters.h"

#include "common/bytes.h"
#include "common/dos_text.h"
#include "common/error.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::run {

// Skips blanks only at the start: "  run.cfg " gives "RUN.CFG ", its last blank kept. A line of
// nothing but blanks gives an empty name.
std::string RunParametersFileName(std::string_view command_line) {
    std::size_t start = command_line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    return AsciiUpper(command_line.substr(start));
}

RunParameters ReadRunParameters(std::string_view command_line) {
    std::size_t start = command_line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        throw Error("no run parameters file named on the command line (usage: marfin FILE)");
    }
    // The name as typed first: of marfin.cfg and MARFIN.CFG side by side, "marfin
    // marfin.cfg" reads the one typed. The upper-cased name is the DOS reading of it.
    std::string path = platform::ResolveDosName(command_line.substr(start));
    if (!platform::NameExists(path)) {
        // Folds the typed text before it is resolved, so the upper-casing touches only what the
        // user typed.
        std::string upper = platform::ResolveDosName(RunParametersFileName(command_line));
        // When neither form exists, path keeps the name as typed, and that is the one Open is
        // given.
        if (platform::NameExists(upper)) path = upper;
    }
    platform::File file =
        platform::File::Open(path, platform::OpenMode::Read, "run parameters file");
    DosTextReader reader(file);
    RunParameters params;
    params.path = path;
    // The order here is the order of the lines in the file; changing it would put lines into the
    // wrong fields.
    std::string* lines[] = {&params.conference_directory, &params.system_directory,
                            &params.import_log, &params.report_base};
    int number = 1;
    for (std::string* line : lines) {
        std::string_view text;
        if (!reader.NextLine(text)) {
            throw Error(Cause("run parameters file", path,
                              "ends before line " + std::to_string(number) +
                                  " (it needs four lines, each ended by CR LF" +
                                  LineEndHint(params.conference_directory) + ")"));
        }
        *line = text;
        ++number;
    }
    return params;
}

}  // namespace marfin::run
