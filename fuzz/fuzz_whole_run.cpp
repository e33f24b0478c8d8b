// A whole run in a private directory built from the input: a configuration, a system
// record, an import log and a stale tally file. It completes or fails in a section,
// and never writes to the BBS's files.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness.h"
#include "platform/console.h"
#include "run/run_sequence.h"

namespace {
void Write(const char* path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts =
        marfin::fuzz::Split({reinterpret_cast<const char*>(data), size}, 4);
    marfin::fuzz::FreshWorkingDirectory();
    std::filesystem::create_directory("bbs");
    std::filesystem::create_directory("gen");
    Write("bbs/MCONF.DAT", parts[0]);
    Write("bbs/SYSDAT1.DAT", parts[1]);
    Write("bbs/IMPORT.LOG", parts[2]);
    Write("Local.DAT", parts[3]);
    Write("run.cfg", "bbs/\r\nbbs/\r\nbbs/IMPORT.LOG\r\ngen/NEWMAIL\r\n");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status;
    {
        marfin::platform::Console console(out, marfin::platform::Console::Mode::Lines);
        status = marfin::run::RunSequence("run.cfg", console, err);
        console.Finish();
    }
    std::fclose(out);
    std::fclose(err);
    marfin::fuzz::Check(status == 0 || (status >= 3 && status <= 27), "a run ends in a section");
    marfin::fuzz::Check(Read("bbs/MCONF.DAT") == parts[0] && Read("bbs/SYSDAT1.DAT") == parts[1] &&
                            Read("bbs/IMPORT.LOG") == parts[2],
                        "the BBS's files are never written");
    for (const auto& e : std::filesystem::directory_iterator("gen")) {
        std::string name = e.path().filename().string();
        marfin::fuzz::Check(name == "NEWMAIL.BBS" || name == "NEWMAIL.ANS",
                            "no temporary report is left");
    }
    return 0;
}
