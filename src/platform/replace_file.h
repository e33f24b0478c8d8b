// Replacing a file whole, the one way marfin and marfin-view put a file in another's
// place (the reports, the web page): the new text goes to a new file beside the old one,
// is synced, named and renamed over it with the old one's owner, group and mode, so a
// reader only ever finds the old file or the complete new one. Every step after the name
// is walked is done on the directory and the old file held open by the walk.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/path_walk.h"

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
    // When not empty, an old file is replaced only when it is empty or its text begins so:
    // one that this program wrote. Its text is then read (up to 1 MiB) for OldText.
    std::string ours_begins_with;
};

// One replacement in two steps. Preparing it (the constructor) walks the name (WalkToName:
// its links followed by the link rule, and as root every directory on the way one that no
// other user can change), refuses the BBS's files, opens the new file (unnamed where the
// file system has such files) and removes the temporary files that killed runs of this
// user left in the directory; Commit then puts the new file in place. Either step throws
// Error with the section in force, and a replacement not committed leaves the old file as
// it was and no new name behind.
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
    // Of those, what must be known before a run changes anything: as root, a directory on
    // the way that another user could change; an old file that is not this program's
    // (ours_begins_with). What else would stop the replacement is left to preparing it.
    static void CheckEarly(std::string name, ReplacementRules rules);
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The old file's text, read under ours_begins_with; "" for no old file or an empty one.
    const std::string& OldText() const { return old_text_; }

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

    // The first step of preparing: the name walked and what may not be replaced refused;
    // or, early, only what CheckEarly refuses.
    enum class Inspect { Early, All };
    FileReplacement(std::string name, ReplacementRules rules, Inspect inspect);
    void RefuseWhereNoNewFileMayBeMade() const;
    void RefuseWhatIsNotOurs();

    [[noreturn]] void FailPrepare(int errno_value, const char* action = "cannot create ") const;
    [[noreturn]] void FailToMakeNewFile(int errno_value) const;
    [[noreturn]] void FailNoTemporaryName(const std::string& taken) const;
    void RefuseWhatMayNotBeReplaced();
    // A regular file with other hard links, where the rules allow it, is rewritten in
    // place, so that every name keeps the new text.
    bool RewritesInPlace() const;
    void OpenNewFile();
    void OpenNamedFile();
    File OpenInPlace(int rename_error);
    void RemoveLeftovers() const;
    // A random temporary name in the directory, and as causes show it.
    std::string RandomTemporaryName() const;
    std::string InDirectory(const std::string& name) const;
    int Directory() const { return at_.directory.Get(); }
    void KeepOwnerAndMode();
    int LinkAs(const std::string& name, const std::string& text);
    void GiveName();
    void PutInPlace();
    void RewriteInPlace(std::string_view text);

    std::string name_;
    ReplacementRules rules_;
    WalkedName at_;          // the directory held, and the old file's name in it
    std::string path_;       // the file replaced, as causes show it: symbolic links followed
    std::string directory_;  // where path_ lies, as causes show it
    std::optional<struct stat> old_;
    Way way_ = Way::Unnamed;
    // The new file's temporary name in the directory while it has one, removed with the
    // replacement unless the rename took it (a failure in either step, a stop signal);
    // removed before the file, and so its lock, goes, and before the directory is let go.
    struct TemporaryName {
        int directory = -1;
        std::string name;
        std::string text;  // as causes and the fault seam show it
        TemporaryName() = default;
        TemporaryName(const TemporaryName&) = delete;
        TemporaryName& operator=(const TemporaryName&) = delete;
        ~TemporaryName();
        bool empty() const { return name.empty(); }
        void Take(int in, std::string taken, std::string shown) {
            directory = in;
            name = std::move(taken);
            text = std::move(shown);
        }
        void clear() { name.clear(), text.clear(); }
    };

    std::optional<File> file_;
    TemporaryName temporary_;
    std::string held_;      // the new text, where it may have to be written in place
    std::string old_text_;  // under ours_begins_with
};

}  // namespace marfin::platform
