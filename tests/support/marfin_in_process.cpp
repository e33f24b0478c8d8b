// The in-process run: the console and standard error into temporary files.
#include "support/marfin_in_process.h"

#include <cstdio>

#include "platform/console.h"
#include "run/check.h"
#include "run/run_sequence.h"
#include "support/files.h"
#include "support/sqlite_fault_layer.h"

namespace marfin::test {

// Runs marfin's own entry functions inside the test process, with their output going to temporary
// files that are read back afterwards. The fault hook is shared by the whole process, so it is set
// just before the call and cleared just after; the temporary files are opened before it and read
// after it.
MarfinRun RunMarfinHere(const run::RunOptions& options, platform::FaultHook hook) {
    std::FILE* console_out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    platform::Console console(console_out, platform::Console::Mode::Lines);
    UseSqliteFaultLayer();  // the history's files under the hook too
    platform::SetFaultHook(std::move(hook));
    int status = run::RunSequence(options, console, errors);
    platform::SetFaultHook(nullptr);
    console.Finish();
    std::fclose(console_out);
    return {status, ReadAndClose(errors), ""};
}

MarfinRun CheckMarfinHere(const run::RunOptions& options, platform::FaultHook hook) {
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    UseSqliteFaultLayer();
    platform::SetFaultHook(std::move(hook));
    int status = run::CheckRun(options, out, errors);
    platform::SetFaultHook(nullptr);
    std::string err = ReadAndClose(errors);
    // ReadAndClose closes both files, so neither may be used after this.
    return {status, err, ReadAndClose(out)};
}

}  // namespace marfin::test
