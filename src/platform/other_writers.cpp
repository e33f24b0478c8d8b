// The other writers of a file or directory, from its owner, group and mode, and their
// words in a cause.
#include "platform/other_writers.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "common/error.h"

namespace marfin::platform {

namespace {

// The user's name in the password file, or nothing.
std::optional<std::string> NameOfUser(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(4096, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name || !*found->pw_name) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

// The group of the owner's name that is the owner's primary group and lists no other
// member: a user private group, which Debian gives every user (and whose umask 002 makes
// the user's directories group-writable).
bool PrivateGroupOf(gid_t gid, uid_t owner) {
    struct passwd user {};
    struct passwd* found_user = nullptr;
    std::string user_buffer(4096, '\0');
    if (::getpwuid_r(owner, &user, user_buffer.data(), user_buffer.size(), &found_user) != 0 ||
        !found_user || found_user->pw_gid != gid) {
        return false;
    }
    struct group group {};
    struct group* found_group = nullptr;
    std::string group_buffer(16384, '\0');
    if (::getgrgid_r(gid, &group, group_buffer.data(), group_buffer.size(), &found_group) != 0 ||
        !found_group || std::string_view(found_group->gr_name) != found_user->pw_name) {
        return false;
    }
    for (char** member = found_group->gr_mem; member && *member; ++member) {
        if (std::string_view(*member) != found_user->pw_name) return false;
    }
    return true;
}

std::string ModeText(const struct stat& st) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

// "root", or "user 1000 (bbs) and root": who may write where the run may trust it.
std::string OnlyTrusted() {
    uid_t run_user = RunUser();
    return run_user == 0 ? "root" : UserName(run_user) + " and root";
}

}  // namespace

std::string UserName(uid_t uid) {
    std::string text = "user " + std::to_string(uid);
    if (std::optional<std::string> name = NameOfUser(uid)) text += " (" + Printable(*name) + ")";
    return text;
}

uid_t RunUser() {
    static const uid_t user = ::geteuid();
    return user;
}

bool Trusted(uid_t uid) { return uid == 0 || uid == RunUser(); }

OtherWriter OtherWriterOf(const struct stat& st) {
    if (!Trusted(st.st_uid)) return OtherWriter::Owner;
    if ((st.st_mode & S_IWOTH) != 0) return OtherWriter::Anyone;
    if ((st.st_mode & S_IWGRP) != 0 && st.st_gid != 0 && !PrivateGroupOf(st.st_gid, st.st_uid)) {
        return OtherWriter::Group;
    }
    return OtherWriter::None;
}

bool KeepsFromOthers(const struct stat& parent, const struct stat& child) {
    if (OtherWriterOf(parent) == OtherWriter::None) return true;
    return (parent.st_mode & S_ISVTX) != 0 && Trusted(parent.st_uid) && Trusted(child.st_uid);
}

std::string OtherWritersText(const struct stat& st) {
    switch (OtherWriterOf(st)) {
        case OtherWriter::Owner:
            return "is " + UserName(st.st_uid) + "'s";
        case OtherWriter::Anyone:
            return "can be written by every user (mode " + ModeText(st) + ")";
        case OtherWriter::Group:
            return "can be written by the users of " + GroupName(st.st_gid) + " (mode " +
                   ModeText(st) + ")";
        case OtherWriter::None:
            break;
    }
    return "can be written by no other user";
}

std::string OtherWritersRemedy(const struct stat& st) {
    bool root = RunUser() == 0;
    switch (OtherWriterOf(st)) {
        case OtherWriter::Owner: {
            if (!root) return "keep it where only " + OnlyTrusted() + " can write";
            std::optional<std::string> name = NameOfUser(st.st_uid);
            std::string user = name ? Printable(*name) : std::to_string(st.st_uid);
            return "run it as " + UserName(st.st_uid) + ": User=" + user + " in its systemd unit" +
                   (name ? ", or runuser -u " + user + " -- before the command" : "");
        }
        case OtherWriter::Anyone:
            return "take the others' write permission away (chmod o-w), or use a directory "
                   "that only " +
                   OnlyTrusted() + " can write";
        case OtherWriter::Group:
            return std::string("take the group's write permission away (chmod g-w)") +
                   (root ? ", or run it as a user of that group" : "");
        case OtherWriter::None:
            break;
    }
    return {};
}

std::string GroupName(gid_t gid) {
    std::string text = "group " + std::to_string(gid);
    struct group entry {};
    struct group* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->gr_name && *found->gr_name) {
        text += " (" + Printable(found->gr_name) + ")";
    }
    return text;
}

}  // namespace marfin::platform
