// fork and exec with pipes for standard output and standard error.
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace marfin::test {

// Starts a child process, collects its two output streams through pipes and returns them with its
// exit status and peak memory. The child sets up its streams, directory, user and environment
// before exec; the parent reads until both pipes end and only then waits for the child.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, const std::vector<std::string>& env,
                         int uid) {
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        // A program that reads standard input meets end of file at once and cannot hang on the
        // terminal.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        // _exit skips the exit handlers and stdio buffers copied from the test process. Setup
        // failures show as statuses: 126 for the directory, 125 for the user, 127 for exec.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        // The user must change last, since giving up root also gives up the right to change
        // groups.
        if (uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
                         ::setuid(static_cast<uid_t>(uid)) != 0)) {
            ::_exit(125);
        }
        for (const std::string& entry : env) {
            // The split is at the first '=', so "A=b=c" sets A to "b=c".
            auto eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            std::string value = entry.substr(eq + 1);
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // With the parent's write ends closed, the child's exit can bring end of file on the pipes.
    ProcessResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    // Both pipes are drained together: reading one to its end first could block forever while the
    // child waits on the other, full one.
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char block[4096];
            ssize_t n = ::read(fds[i].fd, block, sizeof block);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so the finished pipe drops out while the
                // other goes on.
                fds[i].fd = -1;
                --open_count;
            } else {
                sinks[i]->append(block, static_cast<std::size_t>(n));
            }
        }
    }
    int wstatus = 0;
    rusage usage{};
    ::wait4(pid, &wstatus, 0, &usage);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.peak_kib = usage.ru_maxrss;
    return result;
}

ProcessResult RunMarfin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                        const std::vector<std::string>& env, int uid) {
    return RunProgram(MARFIN_BINARY, args, cwd, env, uid);
}

}  // namespace marfin::test
