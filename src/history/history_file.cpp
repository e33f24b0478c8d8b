// The history's name walked on descriptors, and what its directory, the file and the
// journals beside it may be.
#include "history/history_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "platform/file.h"
#include "platform/other_writers.h"
#include "platform/path_walk.h"

namespace marfin::history {

namespace {

// What SQLite puts beside the history: the rollback journal, and the write-ahead log and
// its shared memory of a history switched to WAL mode.
constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

constexpr char kDanger[] =
    "SQLite would play back, follow or wait on a file that another user puts beside the "
    "history";

[[noreturn]] void Fail(std::string_view action, const std::string& path, std::string_view reason) {
    throw Error(Section::History, Cause(action, path, reason));
}

// What look gives, a failure to look being the history's.
template <typename Look>
auto InHistorySection(const Look& look) {
    try {
        return look();
    } catch (const Error& e) {
        if (e.InSection() == Section::History) throw;
        throw Error(Section::History, e.what());
    }
}

// The name walked, a failure to look being the history's.
platform::WalkedName Walk(const std::string& path, bool writer) {
    platform::WalkRules rules;
    rules.link_rule = writer;
    rules.kept_from_others = writer;
    rules.action = "cannot use history";
    rules.danger = kDanger;
    platform::WalkedName walked =
        InHistorySection([&] { return platform::WalkToName(path, rules); });
    if (!walked.refusal.empty()) throw Error(Section::History, walked.refusal);
    return walked;
}

// What a name that is no regular file is, in a cause.
std::string KindOf(int directory, const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO (a named pipe), which SQLite would wait on forever";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
        ssize_t n = ::readlinkat(directory, name.c_str(), target.data(), target.size());
        target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return "a symbolic link to '" + Printable(target) + "', which SQLite would follow";
    }
    return "not a regular file";
}

// A file of the history that another user owns or may write, as a writer must not meet.
void RefuseOtherWriters(const std::string& path, const std::string& what, const struct stat& st) {
    if (platform::OtherWriterOf(st) == platform::OtherWriter::None) return;
    bool root = platform::RunUser() == 0;
    std::string remedy = platform::OtherWritersRemedy(st);
    if (!root && platform::OtherWriterOf(st) == platform::OtherWriter::Owner) {
        remedy = "only its owner or root can change that";
    }
    Fail("cannot use history", path,
         what + " " + platform::OtherWritersText(st) + ", and " + kDanger + ": " + remedy);
}

// Each journal name beside the history: nothing, or a regular file (for a writer, one
// that no other user owns or may write). Never opened.
void CheckJournals(const std::string& path, const platform::WalkedName& walked, bool writer) {
    for (const char* suffix : kJournals) {
        std::string name = walked.name + suffix;
        std::string text = path + suffix;
        std::optional<struct stat> st = InHistorySection(
            [&] { return platform::StatusAt(walked.directory.Get(), name, text); });
        if (!st) continue;
        std::string what = "its journal '" + Printable(text) + "'";
        if (!S_ISREG(st->st_mode)) {
            Fail("cannot use history", path,
                 what + " is " + KindOf(walked.directory.Get(), name, *st) + ": remove it");
        }
        if (writer) RefuseOtherWriters(path, what, *st);
    }
}

// The history's own status: a regular file, or nothing.
std::optional<struct stat> RegularOrNothing(const std::string& path,
                                            const platform::WalkedName& walked) {
    const std::optional<struct stat>& status = walked.status;
    if (status && S_ISDIR(status->st_mode)) Fail("history", path, "it is a directory");
    if (status && !S_ISREG(status->st_mode)) Fail("history", path, "it is not a regular file");
    return status;
}

}  // namespace

std::optional<struct stat> CheckHistoryToWrite(const std::string& path) {
    platform::WalkedName walked = Walk(path, true);
    if (walked.error == ENOENT) Fail("cannot create history", path, std::strerror(ENOENT));
    if (walked.error) Fail("cannot look at history", path, std::strerror(walked.error));
    std::optional<struct stat> status = RegularOrNothing(path, walked);
    if (status) {
        RefuseOtherWriters(path, "it", *status);
    } else if (int e = platform::AccessAt(walked.directory.Get(), ".", W_OK | X_OK,
                                          walked.directory_text)) {
        Fail("cannot create history", path, std::strerror(e));
    }
    CheckJournals(path, walked, true);
    return status;
}

void CheckHistoryWritable(const std::string& path) {
    platform::WalkedName walked = Walk(path, true);
    if (walked.error) Fail("cannot write history", path, std::strerror(walked.error));
    if (int e = platform::AccessAt(walked.directory.Get(), walked.name, R_OK | W_OK, path)) {
        Fail("cannot write history", path, std::strerror(e));
    }
    if (int e =
            platform::AccessAt(walked.directory.Get(), ".", W_OK | X_OK, walked.directory_text)) {
        Fail("cannot create the rollback journal", path + "-journal",
             std::string(std::strerror(e)) +
                 " (SQLite writes it beside the history while a run is recorded, so the "
                 "history's directory must be writable)");
    }
}

void CheckHistoryToRead(const std::string& path) {
    platform::WalkedName walked = Walk(path, false);
    if (walked.error) Fail("cannot open history", path, std::strerror(walked.error));
    if (!RegularOrNothing(path, walked)) Fail("cannot open history", path, std::strerror(ENOENT));
    CheckJournals(path, walked, false);
}

}  // namespace marfin::history
