// The in-process run: standard output and error into temporary files, read back after.
#include "view/view_in_process.h"

#include <csignal>
#include <cstdio>

#include "platform/stop_signal.h"
#include "support/files.h"
#include "view/viewer.h"

namespace marfin::view {

InProcessRun RunViewerHere(const std::vector<std::string>& args, platform::FaultHook hook) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::vector<std::string> argv_text = {"marfin-view"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv borrows the buffers of argv_text, so the pointers are taken only once that list is
    // complete: a later insertion could move the strings and leave them dangling.
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    platform::CatchStopSignals();
    platform::SetFaultHook(std::move(hook));
    int status = RunViewer(static_cast<int>(argv.size()), argv.data(), out, err);
    // The hook may hold references to the caller's locals, as RunViewStoppedAt's does, so it is
    // taken out before control returns there.
    platform::SetFaultHook(nullptr);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    return {status, test::ReadAndClose(out), test::ReadAndClose(err)};
}

}  // namespace marfin::view
