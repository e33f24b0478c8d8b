// Replacing a file whole, the one way marfin and marfin-view put a file in another's
// place (the reports, the web page): the new text goes to a new file beside the old one,
// is synced, named and renamed over it with the old one's owner, group and mode, so a
// reader only ever finds the old file or the complete new one.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace marfin::platform {

// Where the files replaced differ.
struct ReplacementRules {
    std::string role;                     // what a cause line calls the file ("plain report")
    std::string note;                     // added to the causes of a file that cannot be prepared
    std::string temporary_prefix;         // the new file's temporary name: this and 5 random
                                          // capitals or digits ("~MF": an 8.3 name)
    bool refuse_write_protected = false;  // no write bit for anyone: not replaced
    bool refuse_other_than_regular = false;  // a directory, FIFO or device: refused at once
    // A file with other hard links, or a bind-mounted one that cannot be renamed over, is
    // rewritten in place instead of replaced. Its text is then held until Commit.
    bool rewrite_in_place = false;
};

// One replacement in two steps. Preparing it (the constructor) follows the name's links by
// FollowLinks' rule, refuses the BBS's files, opens the new file (unnamed where the file
// system has such files) and removes the temporary files that killed runs of this user
// left in the directory; Commit then puts the new file in place. Either step throws Error
// with the section in force, and a replacement not committed leaves the old file as it was
// and no new name behind.
class FileReplacement {
public:
    FileReplacement(std::string name, ReplacementRules rules);
    FileReplacement(const FileReplacement&) = delete;

    // What preparing the replacement would find, without making, removing or locking
    // anything: the links followed by the rule, the BBS's files and a write-protected file
    // refused, and the directory the new file would be made in looked at for this user.
    // Throws the Error preparing would throw. Only what a write itself tells (a full
    // disk, a file system without room for another name) is left to the run.
    static void Check(std::string name, ReplacementRules rules);
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The name as given, as causes show it.
    const std::string& Name() const { return name_; }

    // Appends bytes to the new text.
    void Write(std::string_view bytes);

    // Gives the new file the old one's owner, group and mode, syncs it, names it, renames it
    // over the old one and syncs the directory; or rewrites the old file in place.
    void Commit();

private:
    enum class Way {
        Unnamed,  // an O_TMPFILE file, linked under the name (no old file) or a temporary one
        Named,    // a temporary name from the start
        InPlace,  // the old file itself, rewritten at Commit
    };

    // The first step of preparing: the name's links followed and what may not be
    // replaced refused.
    struct InspectOnly {};
    FileReplacement(std::string name, ReplacementRules rules, InspectOnly);
    void RefuseWhereNoNewFileMayBeMade() const;

    [[noreturn]] void FailPrepare(int errno_value, const char* action = "cannot create ") const;
    [[noreturn]] void FailToMakeNewFile(int errno_value) const;
    [[noreturn]] void FailNoTemporaryName(const std::string& taken) const;
    void RefuseWhatMayNotBeReplaced() const;
    // A regular file with other hard links, where the rules allow it, is rewritten in
    // place, so that every name keeps the new text.
    bool RewritesInPlace() const;
    void OpenNewFile();
    void OpenNamedFile();
    File OpenInPlace(int rename_error);
    void RemoveLeftovers() const;
    std::string RandomTemporaryName() const;
    void KeepOwnerAndMode();
    int LinkAs(const std::string& name);
    void GiveName();
    void PutInPlace();
    void RewriteInPlace(std::string_view text);

    std::string name_;
    ReplacementRules rules_;
    std::string path_;       // the file replaced: symbolic links followed
    std::string directory_;  // where path_ lies
    std::optional<struct stat> old_;
    Way way_ = Way::Unnamed;
    // The new file's temporary name while it has one, removed with the replacement unless
    // the rename took it (a failure in either step, a stop signal); removed before the
    // file, and so its lock, goes.
    struct TemporaryName {
        std::string path;
        TemporaryName() = default;
        TemporaryName(const TemporaryName&) = delete;
        TemporaryName& operator=(const TemporaryName&) = delete;
        ~TemporaryName();
        bool empty() const { return path.empty(); }
    };

    std::optional<File> file_;
    TemporaryName temporary_;
    std::string held_;  // the new text, where it may have to be written in place
};

}  // namespace marfin::platform
