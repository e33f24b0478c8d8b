// The in-process run: the console and standard error into temporary files.
#include "support/marfin_in_process.h"

#include <cstdio>

#include "platform/console.h"
#include "run/run_sequence.h"
#include "support/sqlite_fault_layer.h"

namespace marfin::test {

MarfinRun RunMarfinHere(const run::RunOptions& options, platform::FaultHook hook) {
    std::FILE* console_out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    platform::Console console(console_out, platform::Console::Mode::Lines);
    UseSqliteFaultLayer();  // the history's files under the hook too
    platform::SetFaultHook(std::move(hook));
    int status = run::RunSequence(options, console, errors);
    platform::SetFaultHook(nullptr);
    console.Finish();
    std::string text;
    std::rewind(errors);
    char block[4096];
    while (std::size_t n = std::fread(block, 1, sizeof block, errors)) text.append(block, n);
    std::fclose(console_out);
    std::fclose(errors);
    return {status, text};
}

}  // namespace marfin::test
