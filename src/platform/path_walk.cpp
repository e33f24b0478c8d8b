// The walk: openat with O_PATH | O_NOFOLLOW from the directory reached so far, fstat of
// what was opened, readlinkat of a link, and the link rule and the other users' writes
// checked on those descriptors.
#include "platform/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/other_writers.h"
#include "platform/stop_signal.h"

namespace marfin::platform {

namespace {

constexpr std::size_t kMostLinksFollowed = 40;

// The current directory's way up to the root, found kept from other users in this scope.
struct CurrentWay {
    int scopes = 0;
    bool kept = false;
    struct stat here {};
};

CurrentWay& Remembered() {
    static CurrentWay way;
    return way;
}

std::string Join(const std::string& directory, const std::string& component) {
    if (directory.empty()) return component;
    if (directory == "/") return "/" + component;
    return directory + "/" + component;
}

[[noreturn]] void FailToLook(const std::string& text, int e) {
    throw Error(SystemCause("cannot look up", text, e));
}

// A component missing, not a directory, not searchable, or a name too long: the walk
// says why; anything else is a failure to look.
bool TellsWhy(int e) {
    return e == ENOENT || e == ENOTDIR || e == EACCES || e == ELOOP || e == ENAMETOOLONG;
}

// A component opened O_PATH: the descriptor, or the errno value.
OpenedAt OpenPath(int directory, const char* component, int flags) {
    int fd;
    do {
        fd = ::openat(directory, component, O_PATH | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? OpenedAt{-1, errno} : OpenedAt{fd, 0};
}

struct stat StatusOfOpened(int fd, const std::string& text) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) FailToLook(text, errno);
    return st;
}

// Why parent does not keep child from other users (KeepsFromOthers), after the cause's
// value: who could put something else in child's place, and what to do.
std::string NotKept(const struct stat& parent, const std::string& parent_text,
                    const struct stat& child, const std::string& child_text,
                    const std::string& danger) {
    if ((parent.st_mode & S_ISVTX) != 0 && Trusted(parent.st_uid)) {
        // A sticky directory guards only the entries of root and the run's user.
        return "'" + Printable(child_text) + "' is " + UserName(child.st_uid) +
               "'s, in the sticky directory '" + Printable(parent_text) +
               "', so that user could put something else in its place, and " + danger + ": " +
               OtherWritersRemedy(child);
    }
    return "the directory '" + Printable(parent_text) + "' on its way " + OtherWritersText(parent) +
           ", who could put something else in the place of '" + Printable(child_text) + "', and " +
           danger + ": " + OtherWritersRemedy(parent);
}

// The current directory's status and its way up: each directory keeps the one below it
// from other users. Returns "" or the refusal, a cause about value (the current directory
// where value is empty); the directories' names are looked up only for a refusal.
std::string CurrentDirectoryRefusal(const WalkRules& rules, const std::string& value,
                                    struct stat& here) {
    CurrentWay& remembered = Remembered();
    if (remembered.scopes > 0 && remembered.kept) {
        here = remembered.here;
        return {};
    }
    // One look at the seam for the current directory and its whole way up.
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, ".")) FailToLook(".", e);
    if (::fstatat(AT_FDCWD, ".", &here, 0) != 0) FailToLook(".", errno);
    Descriptor at(Descriptor::kCurrentDirectory);
    struct stat child = here;
    for (int levels = 1;; ++levels) {
        OpenedAt opened = OpenPath(at.Get(), "..", O_DIRECTORY);
        if (opened.error) FailToLook("..", opened.error);
        Descriptor parent(opened.fd);
        struct stat up = StatusOfOpened(parent.Get(), "..");
        if (up.st_dev == child.st_dev && up.st_ino == child.st_ino) break;  // the root
        if (!KeepsFromOthers(up, child)) {
            const std::string here_text = CurrentDirectoryName();
            std::string child_text = here_text;
            for (int i = 1; i < levels; ++i) child_text = DirectoryOf(child_text);
            return Cause(rules.action, value.empty() ? here_text : value,
                         NotKept(up, DirectoryOf(child_text), child, child_text, rules.danger));
        }
        child = up;
        at = std::move(parent);
    }
    if (remembered.scopes > 0) {
        remembered.kept = true;
        remembered.here = here;
    }
    return {};
}

// One walk: the directory reached, the components still to take (the next one last), and
// the links whose targets are being walked.
class Walk {
public:
    Walk(const std::string& name, const WalkRules& rules, WalkedName& walked)
        : name_(name), rules_(rules), walked_(walked) {}

    void Run();

private:
    struct PendingLink {
        FollowedLink link;
        std::size_t rest;  // components left after the link's own: its target is walked
                           // when no more than these are left
    };

    void Push(const std::string& path);
    bool Start(bool absolute);
    bool Step(const std::string& component, bool last);
    bool Up();
    bool FollowLink(const std::string& text, Descriptor fd, const struct stat& st);
    bool Settle(const std::optional<struct stat>& found);
    bool SettleHere();
    void Finish(const std::string& component, std::optional<struct stat> st);
    const struct stat& Here();
    std::string HereText() const { return here_text_.empty() ? "." : here_text_; }
    bool RefuseWay(const struct stat& parent, const std::string& parent_text,
                   const struct stat& child, const std::string& child_text);
    bool Refuse(std::string cause, bool kept_from_others);
    bool Fail(int e) {
        walked_.error = e;
        return false;
    }

    const std::string& name_;
    const WalkRules& rules_;
    WalkedName& walked_;
    Descriptor here_{Descriptor::kCurrentDirectory};
    std::optional<struct stat> here_status_;
    std::string here_text_;  // "" for the current directory
    std::vector<std::string> todo_;
    std::vector<PendingLink> links_;
    std::size_t followed_ = 0;
};

void Walk::Push(const std::string& path) {
    std::vector<std::string> components;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at) components.push_back(path.substr(at, end - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    // A name ending in '/' is the directory itself.
    if (!path.empty() && path.back() == '/' && !components.empty()) components.push_back(".");
    for (auto c = components.rbegin(); c != components.rend(); ++c) todo_.push_back(*c);
}

const struct stat& Walk::Here() {
    if (!here_status_) {
        std::string text = HereText();
        if (here_.Get() == Descriptor::kCurrentDirectory) {
            struct stat st {};
            if (::fstatat(AT_FDCWD, ".", &st, 0) != 0) FailToLook(text, errno);
            here_status_ = st;
        } else {
            here_status_ = StatusOfOpened(here_.Get(), text);
        }
    }
    return *here_status_;
}

bool Walk::Refuse(std::string cause, bool kept_from_others) {
    walked_.refusal = std::move(cause);
    walked_.kept_from_others_refused = kept_from_others;
    return false;
}

bool Walk::RefuseWay(const struct stat& parent, const std::string& parent_text,
                     const struct stat& child, const std::string& child_text) {
    return Refuse(
        Cause(rules_.action, name_, NotKept(parent, parent_text, child, child_text, rules_.danger)),
        true);
}

bool Walk::Start(bool absolute) {
    if (absolute) {
        ThrowIfStopRequested();
        if (int e = InjectedFault(FileOp::Probe, "/")) FailToLook("/", e);
        OpenedAt root = OpenPath(AT_FDCWD, "/", O_DIRECTORY);
        if (root.error) FailToLook("/", root.error);
        here_ = Descriptor(root.fd);
        here_text_ = "/";
        here_status_.reset();
        return true;
    }
    here_ = Descriptor(Descriptor::kCurrentDirectory);
    here_text_.clear();
    here_status_.reset();
    if (!rules_.kept_from_others) return true;
    struct stat st {};
    std::string refusal = CurrentDirectoryRefusal(rules_, name_, st);
    here_status_ = st;
    return refusal.empty() || Refuse(std::move(refusal), true);
}

bool Walk::Up() {
    std::string text = Join(here_text_, "..");
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, text)) FailToLook(text, e);
    OpenedAt parent = OpenPath(here_.Get(), "..", O_DIRECTORY);
    if (parent.error) {
        return TellsWhy(parent.error) ? Fail(parent.error)
                                      : (FailToLook(text, parent.error), false);
    }
    Descriptor opened(parent.fd);
    struct stat up = StatusOfOpened(opened.Get(), text);
    if (rules_.kept_from_others && !KeepsFromOthers(up, Here())) {
        return RefuseWay(up, text, Here(), HereText());
    }
    here_ = std::move(opened);
    here_status_ = up;
    here_text_ = text;
    return SettleHere();
}

bool Walk::FollowLink(const std::string& text, Descriptor fd, const struct stat& st) {
    if (++followed_ > kMostLinksFollowed) return Fail(ELOOP);
    std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
    ssize_t n = ::readlinkat(fd.Get(), "", target.data(), target.size());
    if (n < 0) FailToLook(text, errno);
    target.resize(static_cast<std::size_t>(n));
    if (target.empty()) return Fail(ENOENT);
    if (rules_.link_rule) {
        FollowedLink link{text, st.st_uid, target, {}};
        // The directory matters only for another user's link.
        if (st.st_uid != RunUser()) link.directory = Here();
        links_.push_back({std::move(link), todo_.size()});
    }
    Push(target);
    if (target[0] == '/') return Start(true);
    // The link's target is walked from its own directory, as causes name it.
    if (here_text_.empty()) here_text_ = ".";
    return true;
}

bool Walk::Settle(const std::optional<struct stat>& found) {
    // Every link whose target has been walked: the outermost of a chain first.
    std::size_t first = links_.size();
    while (first > 0 && links_[first - 1].rest >= todo_.size()) --first;
    for (std::size_t i = first; i < links_.size(); ++i) {
        std::string refusal = LinkRefusal(links_[i].link, found);
        if (!refusal.empty()) return Refuse(std::move(refusal), false);
    }
    links_.resize(first);
    return true;
}

bool Walk::SettleHere() {
    if (links_.empty() || links_.back().rest < todo_.size()) return true;
    return Settle(Here());
}

bool Walk::Step(const std::string& component, bool last) {
    if (component == "." && !last) {
        here_text_ = Join(here_text_, ".");
        return SettleHere();
    }
    if (component == ".." && !last) return Up();
    std::string text = Join(here_text_, component);
    ThrowIfStopRequested();
    if (int e = InjectedFault(FileOp::Probe, text)) FailToLook(text, e);
    // A directory on the way opens at once as one, with no look at its status unless the
    // walk needs it; a link or anything else is looked at.
    bool looked_at = last || rules_.kept_from_others;
    OpenedAt found = looked_at ? OpenedAt{-1, ENOTDIR}
                               : OpenPath(here_.Get(), component.c_str(), O_NOFOLLOW | O_DIRECTORY);
    if (found.error == ENOTDIR) {
        looked_at = true;
        found = OpenPath(here_.Get(), component.c_str(), O_NOFOLLOW);
    }
    if (found.error) {
        if (found.error == ENOENT && last) {
            Finish(component, std::nullopt);
            return false;
        }
        if (!TellsWhy(found.error)) FailToLook(text, found.error);
        return Fail(found.error);
    }
    Descriptor opened(found.fd);
    std::optional<struct stat> st;
    if (looked_at) st = StatusOfOpened(opened.Get(), text);
    // The file the name ends in is held to its directory's rule instead (Finish).
    bool ends_here = last && !S_ISLNK(st->st_mode);
    if (rules_.kept_from_others && !ends_here && !KeepsFromOthers(Here(), *st)) {
        return RefuseWay(Here(), HereText(), *st, text);
    }
    if (st && S_ISLNK(st->st_mode)) return FollowLink(text, std::move(opened), *st);
    if (last) {
        Finish(component, st);
        return false;
    }
    if (st && !S_ISDIR(st->st_mode)) return Fail(ENOTDIR);
    here_ = std::move(opened);
    here_status_ = st;
    here_text_ = text;
    return SettleHere();
}

void Walk::Finish(const std::string& component, std::optional<struct stat> st) {
    walked_.directory_text = here_text_.empty() ? "." : here_text_;
    walked_.name = component;
    walked_.path = Join(here_text_, component);
    if (!Settle(st)) return;
    if (rules_.kept_from_others && OtherWriterOf(Here()) != OtherWriter::None) {
        Refuse(Cause(rules_.action, name_,
                     "its directory '" + Printable(walked_.directory_text) + "' " +
                         OtherWritersText(Here()) + ", and " + rules_.danger + ": " +
                         OtherWritersRemedy(Here())),
               true);
        return;
    }
    walked_.directory = std::move(here_);
    walked_.status = st;
}

void Walk::Run() {
    walked_.path = name_;
    if (name_.empty()) {
        Fail(ENOENT);
        return;
    }
    Push(name_);
    if (!Start(name_[0] == '/')) return;
    while (!todo_.empty()) {
        std::string component = std::move(todo_.back());
        todo_.pop_back();
        if (component.empty()) continue;
        if (!Step(component, todo_.empty())) return;
    }
    // Only a name that walks up to nothing left ("/", "a/.." as its own link): the
    // directory reached is its own file.
    Finish(".", Here());
}

}  // namespace

WalkedName WalkToName(const std::string& name, const WalkRules& rules) {
    WalkedName walked;
    Walk(name, rules, walked).Run();
    return walked;
}

bool KeptFromOthersForThisUser() { return RunUser() == 0; }

void CheckCurrentDirectoryKept(const std::string& action, const std::string& danger) {
    if (!KeptFromOthersForThisUser()) return;
    WalkRules rules{
        .link_rule = false, .kept_from_others = true, .action = action, .danger = danger};
    struct stat here {};
    std::string refusal = CurrentDirectoryRefusal(rules, "", here);
    if (!refusal.empty()) throw Error(refusal);
    if (OtherWriterOf(here) == OtherWriter::None) return;
    throw Error(Cause(
        action, CurrentDirectoryName(),
        "it " + OtherWritersText(here) + ", and " + danger + ": " + OtherWritersRemedy(here)));
}

WalkScope::WalkScope() { ++Remembered().scopes; }

WalkScope::~WalkScope() {
    if (--Remembered().scopes == 0) Remembered().kept = false;
}

}  // namespace marfin::platform
