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
};

// Runs program with args in directory cwd; env entries ("NAME=value") are added to
// the environment, and entries "NAME=" remove NAME.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd,
                         const std::vector<std::string>& env = {});

ProcessResult RunMarfin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                        const std::vector<std::string>& env = {});

}  // namespace marfin::test
