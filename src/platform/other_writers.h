// Who besides root and the run's own user may change a file or a directory: its owner
// when that is another user, every user where anyone may write it, and the users of its
// group where the group may write; and how a cause says so and what to do about it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace marfin::platform {

// The run's (effective) user, looked up once: a run never changes it.
uid_t RunUser();

// Root and the run's user: the users whose files and directories the run may trust.
bool Trusted(uid_t uid);

enum class OtherWriter {
    None,    // owned by root or the run's user, written by no one else
    Owner,   // another user owns it, and may give anyone the right to write
    Anyone,  // every user may write it (sticky or not)
    Group,   // the users of its group may write it: a group other than root's, and other
             // than the owner's own private group (the group of the owner's name that has
             // no other member)
};

// As logrotate and OpenSSH's StrictModes see a directory: which other users may write it.
OtherWriter OtherWriterOf(const struct stat& st);

// Whether no user but root and the run's can replace, rename or remove child in parent:
// no other user may write parent, or parent is sticky, root's or the run's user's, and
// child is root's or the run's user's (only they, and the directory's owner, may rename
// an entry of a sticky directory).
bool KeepsFromOthers(const struct stat& parent, const struct stat& child);

// What a cause says of st's other writers: "is user 1001 (bbs)'s", "can be written by
// every user (mode 1777)", "can be written by the users of group 1001 (bbs) (mode 0775)".
std::string OtherWritersText(const struct stat& st);

// What to do about them, after a colon: run as that user (as root), or take their write
// permission away.
std::string OtherWritersRemedy(const struct stat& st);

// A user as causes name one: "user 1000 (bbs)", or "user 4321" where it has no name.
std::string UserName(uid_t uid);

// A group as causes name one: "group 1001 (bbs)", or "group 4321" where it has no name.
std::string GroupName(gid_t gid);

}  // namespace marfin::platform
