// Comparing the tally and work files with the BBS's files by device and inode.
#include "run/bbs_files.h"

#include <string>

#include "common/error.h"
#include "platform/dos_name.h"

namespace marfin::run {

namespace {

// Stops the run when file, one of network's tally or work files, is one of the BBS's
// files under any name: another letter case, an 8.3 alias, a hard or symbolic link.
void CheckFile(const std::string& network, const char* kind, const std::string& file,
               const std::vector<platform::GuardedFile>& bbs_files) {
    std::optional<platform::FileIdentity> identity = platform::IdentityOf(file);
    if (!identity) return;  // created by this run, so not a file of the BBS
    for (const platform::GuardedFile& bbs_file : bbs_files) {
        if (bbs_file.identity != identity) continue;
        throw Error("network '" + Printable(network) + "' would use " + kind + " '" +
                    Printable(file) + "', which is " + bbs_file.what +
                    ": give marfin a directory of its own");
    }
}

}  // namespace

std::vector<platform::GuardedFile> BbsFiles(const RunParameters& params,
                                            const std::string& configuration_path) {
    return {
        {params.path, "the run parameters file"},
        {platform::ResolveDosName(params.system_directory + "SYSDAT1.DAT"),
         "the system record file"},
        {configuration_path, "the conference configuration"},
        {platform::ResolveDosName(params.import_log), "the import log"},
    };
}

void GuardBbsFiles(const RunParameters& params, const bbs::ConferenceConfiguration& config,
                   const tally::TallyNames& names, std::vector<platform::GuardedFile> written) {
    std::vector<platform::GuardedFile> bbs_files = BbsFiles(params, config.path);
    std::vector<platform::GuardedFile> compared;
    for (platform::GuardedFile& file : bbs_files) {
        file.identity = platform::IdentityOf(file.path);  // an import log not there yet fails in 6
        if (file.identity) compared.push_back(file);
    }
    for (platform::GuardedFile& file : written) {
        file.identity = platform::IdentityOf(file.path);  // made by this run when not there
        if (file.identity) compared.push_back(std::move(file));
    }
    // Every name is compared: a few hundred looks at a name cost nothing beside a run.
    if (!compared.empty()) {
        for (const std::string& network : names.Names()) {
            const std::string& base = names.BaseName(network);
            CheckFile(network, "tally file", tally::TallyFileName(base), compared);
            CheckFile(network, "work file", tally::WorkFileName(base), compared);
        }
    }
    platform::GuardFiles(std::move(bbs_files));
}

}  // namespace marfin::run
