// marfin: tallies a BBS's QWK mail import per conference and network and writes the
// plain and colour reports for its callers.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <variant>

#include "common/version.h"
#include "platform/console.h"
#include "platform/stop_signal.h"
#include "run/check.h"
#include "run/command_line.h"
#include "run/exit_status.h"
#include "run/run_sequence.h"

namespace {

using marfin::run::kConsoleFailed;

int ConsoleFailed() {
    std::fprintf(stderr, "marfin: cannot write to standard output: %s\n", std::strerror(errno));
    return kConsoleFailed;
}

// A run started with standard input, output or error closed (by a careless daemon or
// `2>&-`) would otherwise open its first file on that descriptor and write the console
// or the cause line into it.
void OpenMissingStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
}

}  // namespace

int main(int argc, char** argv) {
    OpenMissingStandardDescriptors();
    // A reader that has gone away (`marfin CFG | head`) makes console writes fail, which
    // the run reports as 74, instead of killing it.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past `ulimit -f` makes its write fail (EFBIG) in its section, where the
    // signal would end the run with no cause and a report cut short.
    std::signal(SIGXFSZ, SIG_IGN);
    marfin::platform::CatchStopSignals();
    auto parsed = marfin::run::ParseCommandLine(argc, argv);
    if (const auto* usage = std::get_if<marfin::UsageError>(&parsed)) {
        std::fprintf(stderr, "marfin: %s\n", usage->cause.c_str());
        std::fwrite(marfin::run::Usage().data(), 1, marfin::run::Usage().size(), stderr);
        return marfin::run::kUsageError;
    }
    const auto& line = std::get<marfin::run::CommandLine>(parsed);
    if (line.request == marfin::run::Request::Help) {
        std::fwrite(marfin::run::Usage().data(), 1, marfin::run::Usage().size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : kConsoleFailed;
    }
    if (line.request == marfin::run::Request::Version) {
        std::printf("marfin %.*s (MarrowfinchTallySheet %.*s, Oakmire Software)\n",
                    static_cast<int>(marfin::kVersion.size()), marfin::kVersion.data(),
                    static_cast<int>(marfin::kShortVersion.size()), marfin::kShortVersion.data());
        return std::fflush(stdout) == 0 ? 0 : kConsoleFailed;
    }
    if (line.request == marfin::run::Request::Check) {
        int status = marfin::run::CheckRun(line.options, stdout, stderr);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return ConsoleFailed();
        return status;
    }
    // A run is short and its tables are built once: memory freed along the way is kept
    // for the next table instead of going back to the system and being faulted in again.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
    marfin::platform::Console console(stdout, marfin::platform::Console::DetectMode(stdout));
    int status = marfin::run::RunSequence(line.options, console, stderr);
    if (!console.Finish()) {
        int failed = ConsoleFailed();
        if (status == 0) status = failed;
    }
    return status;
}
