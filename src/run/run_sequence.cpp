// The run sequence and its error trap.
#include "run/run_sequence.h"

#include <new>

#include "common/error.h"
#include "run/run_parameters.h"
#include "run/screen.h"

namespace marfin::run {

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

namespace {

void Phases(std::string_view command_line, platform::Console& console) {
    SetSection(1);
    RunParameters params = ReadRunParameters(command_line);
    SetSection(3);
    ShowWorking(console);
}

}  // namespace

int RunSequence(std::string_view command_line, platform::Console& console, std::FILE* errors) {
    ShowBanner(console);
    SetSection(1);
    std::string cause;
    try {
        Phases(command_line, console);
        ShowDone(console);
        return 0;
    } catch (const Error& e) {
        cause = e.what();
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
    } catch (const std::exception& e) {
        cause = e.what();
    }
    int section = CurrentSection();
    ShowErrorLine(console, section);
    std::fprintf(errors, "marfin: %s\n", cause.c_str());
    return section;
}

}  // namespace marfin::run
