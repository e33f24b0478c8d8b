// The in-process run: the console and standard error into temporary files.
#include "support/marfin_in_process.h"

#include <cstdio>

#include "platform/console.h"
#include "run/check.h"
#include "run/run_sequence.h"
#include "support/sqlite_fault_layer.h"

namespace marfin::test {

namespace {

std::string TextOf(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char block[4096];
    while (std::size_t n = std::fread(block, 1, sizeof block, file)) text.append(block, n);
    std::fclose(file);
    return text;
}

}  // namespace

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
    return {status, TextOf(errors), ""};
}

MarfinRun CheckMarfinHere(const run::RunOptions& options, platform::FaultHook hook) {
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    UseSqliteFaultLayer();
    platform::SetFaultHook(std::move(hook));
    int status = run::CheckRun(options, out, errors);
    platform::SetFaultHook(nullptr);
    std::string err = TextOf(errors);
    return {status, err, TextOf(out)};
}

}  // namespace marfin::test
