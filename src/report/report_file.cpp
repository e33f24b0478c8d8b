// Temporary file, sync and rename for the reports.
#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/error.h"
#include "platform/dos_name.h"

namespace marfin::report {

namespace {

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t ModeForNewFile() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

platform::File CreateTemporary(std::string& name, const std::string& target, std::string_view role,
                               std::string_view report_base) {
    std::string action = "cannot create " + std::string(role);
    std::string note = RunParameterNote(4, "report base", report_base, false);
    if (int e = platform::InjectedFault(platform::FileOp::Open, target)) {
        throw Error(SystemCause(action, target, e) + note);
    }
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw Error(SystemCause(action, target, errno) + note);
    return platform::File(fd, name, std::string(role));
}

}  // namespace

ReportFile::ReportFile(const std::string& report_base, std::string_view extension,
                       std::string_view role)
    : report_base_(report_base),
      target_(platform::ResolveDosName(report_base + std::string(extension))),
      directory_(DirectoryOf(target_)),
      temporary_(directory_ + "/." + NameOf(target_) + ".XXXXXX"),
      role_(role),
      file_(CreateTemporary(temporary_, target_, role, report_base_)) {}

ReportFile::~ReportFile() {
    if (!committed_) ::unlink(temporary_.c_str());  // the descriptor closes with file_
}

void ReportFile::Commit(std::string_view bytes) {
    file_.Write(bytes);
    struct stat old {};
    mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : ModeForNewFile();
    if (::fchmod(file_.Descriptor(), mode) != 0) {
        throw Error(SystemCause("cannot set the permissions of " + role_, target_, errno));
    }
    file_.Sync();
    file_.Close();
    if (int e = platform::RenameFile(temporary_, target_)) {
        throw Error(SystemCause("cannot put the new " + role_ + " in place of", target_, e));
    }
    committed_ = true;
    // The report is in place; a directory that cannot be synced does not undo that.
    (void)platform::SyncDirectory(directory_);
}

}  // namespace marfin::report
