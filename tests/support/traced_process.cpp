// ptrace and a seccomp filter stop the run at each call that changes files.
#include "support/traced_process.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace marfin::test {

const std::vector<long>& ChangingCalls() {
    static const std::vector<long> calls = {
        SYS_openat, SYS_write,     SYS_pwrite64, SYS_writev,   SYS_ftruncate, SYS_truncate,
        SYS_fsync,  SYS_fdatasync, SYS_unlinkat, SYS_renameat, SYS_renameat2, SYS_linkat,
        SYS_fchmod, SYS_fchown,    SYS_fchmodat, SYS_fchownat, SYS_mkdirat,
#ifdef SYS_open
        SYS_open,   SYS_creat,     SYS_unlink,   SYS_rename,   SYS_link,      SYS_chmod,
        SYS_chown,  SYS_mkdir,
#endif
    };
    return calls;
}

namespace {

// Stops the tracee at exactly the file-changing calls (a seccomp filter, inherited by the
// program exec'd), so a run is not stopped at every other call.
std::vector<sock_filter> ChangingCallFilter() {
    std::vector<sock_filter> filter;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (long call : ChangingCalls()) {
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return filter;
}

// Between fork and exec only async-signal-safe calls: the test may run several threads.
// terminal: the pseudo-terminal's other end for the standard descriptors, or -1.
[[noreturn]] void StartChild(char** argv, char** envp, const char* cwd, sock_fprog* filter,
                             int terminal, int ignored) {
    if (ignored != 0) ::signal(ignored, SIG_IGN);  // kept across the exec
    int standard = terminal >= 0 ? terminal : ::open("/dev/null", O_RDWR);
    ::dup2(standard, 0);
    ::dup2(standard, 1);
    ::dup2(standard, 2);
    if (::chdir(cwd) != 0) ::_exit(126);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);  // the tracer sets its options here
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, filter) != 0) {
        ::_exit(125);
    }
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

// An open that neither creates nor empties nor writes changes nothing.
bool OpensForReading(std::uint64_t call, const std::uint64_t* args) {
    std::uint64_t flags;
    if (call == SYS_openat) {
        flags = args[2];
#ifdef SYS_open
    } else if (call == SYS_open) {
        flags = args[1];
#endif
    } else {
        return false;
    }
    return (flags & (O_ACCMODE | O_CREAT | O_TRUNC)) == O_RDONLY;
}

std::vector<std::string> ChildEnvironment(bool terminal) {
    std::vector<std::string> env;
    std::string asan;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text = *entry;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            asan = *entry + 13;
        else if (!terminal || (text.rfind("TERM=", 0) != 0 && text.rfind("NO_COLOR=", 0) != 0))
            env.push_back(*entry);
    }
    if (terminal) env.push_back("TERM=xterm");
    // The leak check at exit uses ptrace itself and cannot run under a tracer.
    env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0");
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

namespace {

// The traced run itself; terminal is the pseudo-terminal's other end for the child, or -1.
TracedRun Trace(const std::string& executable, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, std::vector<KillPoint> points, int terminal,
                int ignored) {
    std::vector<std::string> arg_texts = {executable};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<std::string> env_texts = ChildEnvironment(terminal >= 0);
    std::vector<char*> argv = Pointers(arg_texts), envp = Pointers(env_texts);
    std::vector<sock_filter> filter = ChangingCallFilter();
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    std::string directory = cwd.string();

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        StartChild(argv.data(), envp.data(), directory.c_str(), &program, terminal, ignored);
    }
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) {
        throw std::runtime_error("the traced child did not stop");
    }
    ::ptrace(
        PTRACE_SETOPTIONS, pid, nullptr,
        PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC | PTRACE_O_TRACESECCOMP);
    TracedRun run;
    std::size_t next = 0;  // the next of points
    KillPoint point = points.empty() ? KillPoint{} : points[0];
    int resume = PTRACE_CONT, signal_to_pass = 0;
    for (;;) {
        ::ptrace(static_cast<__ptrace_request>(resume), pid, nullptr, signal_to_pass);
        resume = PTRACE_CONT;
        signal_to_pass = 0;
        if (::waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
        if (WIFEXITED(wstatus)) {
            run.status = WEXITSTATUS(wstatus);
            return run;
        }
        if (WIFSIGNALED(wstatus)) return run;
        bool act_now = false;
        if (wstatus >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            __ptrace_syscall_info info{};
            ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info);
            if (OpensForReading(info.seccomp.nr, info.seccomp.args)) continue;
            ++run.changing_calls;
            run.calls.push_back(static_cast<long>(info.seccomp.nr));
            run.killed_call_number = static_cast<long>(info.seccomp.nr);
            if (run.changing_calls == point.call) {
                act_now = !point.after;
                if (point.after) resume = PTRACE_SYSCALL;  // on to where the call has returned
            }
        } else if (WSTOPSIG(wstatus) == (SIGTRAP | 0x80)) {
            act_now = true;  // the exit stop asked for above
        } else if (WSTOPSIG(wstatus) != SIGTRAP) {
            signal_to_pass = WSTOPSIG(wstatus);  // the exec event passes; signals go on
        }
        if (act_now && point.signal != SIGKILL) {
            // Pending once the run goes on, and passed to it at its delivery stop.
            ::kill(pid, point.signal);
            point = ++next < points.size() ? points[next] : KillPoint{};
        } else if (act_now) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &wstatus, 0) == pid && !WIFSIGNALED(wstatus) &&
                   !WIFEXITED(wstatus)) {
            }
            run.killed = true;
            return run;
        }
    }
}

}  // namespace

TracedRun RunMarfinKilledAt(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            KillPoint kill) {
    return RunKilledAt(MARFIN_BINARY, args, cwd, kill);
}

TracedRun RunKilledAt(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, KillPoint kill) {
    return Trace(program, args, cwd, {kill}, -1, 0);
}

SignalledRun RunMarfinSignalledAt(const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd, const SignalPlan& plan) {
    return RunSignalledAt(MARFIN_BINARY, args, cwd, plan);
}

SignalledRun RunSignalledAt(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd, const SignalPlan& plan) {
    SignalledRun result;
    if (!plan.on_terminal) {
        TracedRun run = Trace(program, args, cwd, plan.points, -1, plan.ignored);
        result.status = run.status;
        result.changing_calls = run.changing_calls;
        result.calls = std::move(run.calls);
        return result;
    }
    int master = -1, terminal = -1;
    if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // The screen is read while the run goes on, so that a full terminal never holds it up.
    std::thread reader([&] {
        char block[4096];
        for (ssize_t n; (n = ::read(master, block, sizeof block)) > 0;)
            result.screen.append(block, static_cast<std::size_t>(n));
    });
    TracedRun run = Trace(program, args, cwd, plan.points, terminal, plan.ignored);
    ::close(terminal);  // the reader sees the end once the child's copies are closed too
    reader.join();
    ::close(master);
    result.status = run.status;
    result.changing_calls = run.changing_calls;
    result.calls = std::move(run.calls);
    return result;
}

}  // namespace marfin::test
