// Comparing the tally and work files with the BBS's files by device and inode.
#include "run/bbs_files.h"

#include <string>

#include "common/bytes.h"
#include "common/error.h"
#include "platform/dos_name.h"

namespace marfin::run {

namespace {

struct ExistingBbsFile {
    const platform::GuardedFile* file;
    std::string name;  // its name in the tally directory, or "" for a file elsewhere
};

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A name a DOS file system keeps as it is: up to 8 characters, a dot and up to 3 more.
// Any other name there also gets a short alias with '~' in it.
bool IsShortName(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == name.npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        extension.find('.') != extension.npos) {
        return false;
    }
    return name.find_first_of(" +,;=[]") == name.npos;
}

// The BBS files a tally or work file name can reach: those in the tally directory and
// those with another hard link, which may be anywhere. Each gets its identity.
std::vector<ExistingBbsFile> Reachable(std::vector<platform::GuardedFile>& bbs_files) {
    std::vector<ExistingBbsFile> reachable;
    std::optional<platform::FileIdentity> tally_directory = platform::IdentityOf(".");
    std::string last_directory;
    bool last_is_tally_directory = false;
    for (platform::GuardedFile& file : bbs_files) {
        std::uint64_t links = 0;
        file.identity = platform::IdentityOf(file.path, &links);
        if (!file.identity) continue;  // an import log not there yet fails in section 6
        std::string directory = platform::DirectoryOf(file.path);
        if (directory != last_directory) {
            last_directory = directory;
            last_is_tally_directory = platform::IdentityOf(directory) == tally_directory;
        }
        if (links > 1) {
            reachable.push_back({&file, ""});
        } else if (last_is_tally_directory) {
            reachable.push_back({&file, NameOf(file.path)});
        }
    }
    return reachable;
}

// Whether a name in the tally directory can reach one of the files, so that its device
// and inode are worth a look: another hard link can have any name; a file of the
// directory is reached by its own name in another letter case, by a name the file
// system folds to it (non-ASCII bytes), or by its 8.3 alias.
bool MayReach(const std::string& name, const std::vector<ExistingBbsFile>& reachable) {
    bool aliases = false;
    for (const ExistingBbsFile& file : reachable) {
        if (file.name.empty() || EqualsIgnoringAsciiCase(name, file.name)) return true;
        aliases = aliases || !IsShortName(file.name);
    }
    for (char c : name) {
        if ((c == '~' && aliases) || static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

void CheckFile(const std::string& network, const char* kind, const std::string& file,
               const std::vector<ExistingBbsFile>& reachable) {
    if (!MayReach(file, reachable)) return;
    std::optional<platform::FileIdentity> identity = platform::IdentityOf(file);
    if (!identity) return;  // created by this run, so not a file of the BBS
    for (const ExistingBbsFile& bbs_file : reachable) {
        if (bbs_file.file->identity != identity) continue;
        throw Error("network '" + Printable(network) + "' would use " + kind + " '" +
                    Printable(file) + "', which is " + bbs_file.file->what +
                    ": give marfin a directory of its own");
    }
}

}  // namespace

std::vector<platform::GuardedFile> BbsFiles(const RunParameters& params,
                                            const bbs::ConferenceConfiguration& config) {
    return {
        {params.path, "the run parameters file"},
        {platform::ResolveDosName(params.system_directory + "SYSDAT1.DAT"),
         "the system record file"},
        {config.path, "the conference configuration"},
        {platform::ResolveDosName(params.import_log), "the import log"},
    };
}

void GuardBbsFiles(const RunParameters& params, const bbs::ConferenceConfiguration& config,
                   const tally::TallyNames& names) {
    std::vector<platform::GuardedFile> bbs_files = BbsFiles(params, config);
    std::vector<ExistingBbsFile> reachable = Reachable(bbs_files);
    if (!reachable.empty()) {
        for (const std::string& network : names.Names()) {
            const std::string& base = names.BaseName(network);
            CheckFile(network, "tally file", tally::TallyFileName(base), reachable);
            CheckFile(network, "work file", tally::WorkFileName(base), reachable);
        }
    }
    platform::GuardFiles(std::move(bbs_files));
}

}  // namespace marfin::run
