// Runs the marfin executable as a sysop would, capturing its console and exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marfin::test {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
    long peak_kib = 0;  // the child's peak resident set
};

// Runs program with args in directory cwd; env entries ("NAME=value") are added to
// the environment, and entries "NAME=" remove NAME.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd,
                         const std::vector<std::string>& env = {}, int uid = -1);

// uid: run as that user (tests running as root use it, since root ignores permissions).
ProcessResult RunMarfin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                        const std::vector<std::string>& env = {}, int uid = -1);

}  // namespace marfin::test
