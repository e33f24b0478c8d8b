// A name the run writes, resolved one component at a time from an opened directory: each
// component opened without following it, a symbolic link followed only under the link
// rule, and where asked every directory on the way one that no other user can change, so
// that what is checked is what the later steps use, on the descriptors held.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/descriptor.h"

namespace marfin::platform {

// What a walk holds the name's directories to, beyond opening each component as it is.
struct WalkRules {
    // Symbolic links are followed only where that grants their owner nothing (FollowLinks'
    // rule in file_identity.h); otherwise every link is followed as the kernel would.
    bool link_rule = true;
    // Every directory on the way keeps the next component from every user but root and the
    // run's, and the directory the name ends in can be written by no other user.
    bool kept_from_others = false;
    // For a refusal under kept_from_others: the cause's action ("cannot write plain
    // report"), and what another user could do there ("marfin running as root writes only
    // in directories that no other user can write").
    std::string action;
    std::string danger;
};

// Where a name leads: the directory that holds (or would hold) its file, held open, and
// the file's last name in it.
struct WalkedName {
    Descriptor directory;        // O_PATH, or the current directory
    std::string directory_text;  // as causes show it: "gen", "." for the current directory
    std::string name;            // the file's name in directory ("NEWMAIL.BBS")
    std::string path;            // directory_text and name, links followed ("gen/NEWMAIL.BBS")
    std::optional<struct stat> status;  // what the name is, not followed: fstat of it opened
                                        // O_PATH | O_NOFOLLOW in directory; nothing when
                                        // no file has the name
    int error = 0;        // the errno value of a directory on the way that is missing, not
                          // one or may not be searched, or of more than 40 links (ELOOP)
    std::string refusal;  // a cause: a link not followed, or a way another user can change
    bool kept_from_others_refused = false;  // the refusal is one of kept_from_others
};

// Walks name (absolute, or from the current directory) under rules. A failure to look at a
// component other than those of error (an I/O error) throws Error: a name that could not
// be looked up is never taken for a missing one. A name that ends in '/' leads to the
// directory itself, as its file.
WalkedName WalkToName(const std::string& name, const WalkRules& rules);

// Whether the run's user is root, whose every write must be in a directory that no other
// user can write, on a way that no other user can change (WalkRules::kept_from_others).
bool KeptFromOthersForThisUser();

// The current directory as the directory a run writes in (the tally directory): as root,
// one that no other user can write, on a way no other user can change. Throws the refusal
// as Error, a cause of action ("cannot use the tally directory") that ends in danger.
void CheckCurrentDirectoryKept(const std::string& action, const std::string& danger);

// Remembers, for as long as it lives, that the current directory's way up to the root
// has been found kept from other users, so that the walks of one run look at it once.
// Outside such a scope each walk from the current directory looks again.
class WalkScope {
public:
    WalkScope();
    ~WalkScope();
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

}  // namespace marfin::platform
