// The section table: what each section opens and what can stop a run in it. The manual's
// section list and the README's exit-status table are made from these texts.
#include "common/section.h"

#include <array>
#include <string>

namespace marfin {

namespace {

// The array is in ascending order of section number, but a position is not a number: the enum has
// no 2, so section 1 is at index 0, section 3 at index 1 and section 9 at index 7. Finding an
// entry therefore means comparing its section field, as Describe does. The size is deduced from
// the entries, so a section added to the enum but not here still compiles, and Describe then
// answers with its "before the run" entry. Some texts name other sections by number ("as for 20",
// "what 24 lists", "before 5"), so renumbering a section means changing those sentences too.
constexpr std::array kTable = {
    SectionInfo{Section::RunParameters, "reading the run parameters file",
                "no file named, a wrong name, or fewer than four lines (a file with LF line "
                "ends reads as one line: save it with CR LF); also, with the usage, an option "
                "marfin does not know or one after the file's name"},
    SectionInfo{Section::SystemRecord, "reading SYSDAT1.DAT",
                "line 2 names a missing directory or lacks its final separator, or the system "
                "name has no NUL end"},
    SectionInfo{Section::ConferenceConfiguration, "reading MCONF.DAT",
                "line 1 names a missing directory or lacks its final separator, or a networked "
                "conference record's network name has no NUL end"},
    SectionInfo{Section::StaleTallyFiles, "removing the previous run's tally files",
                "another run is using the directory (wait for it), the directory is not "
                "writable or cannot be read, or a tally or work file would be one of the BBS's "
                "files (the tally directory is a BBS directory: give marfin a directory of its "
                "own) or the history or metrics file; as root, another user can write the "
                "tally directory or change the way to it (run marfin as that user): nothing "
                "has been removed"},
    SectionInfo{Section::LogHeaderStart, "opening the import log, header lines 1 and 2",
                "line 3 names a missing file, or the log ends before its second line"},
    SectionInfo{Section::LogHeaderMiddle, "header lines 3 and 4 of the import log",
                "the log ends before its fourth line (the import did not finish)"},
    SectionInfo{Section::LogHeaderEnd, "header lines 5 and 6, and the first detail line",
                "the log ends before its sixth line (the import did not finish), or a read "
                "error of its first detail lines"},
    SectionInfo{Section::DetailLine, "taking a detail line apart",
                "with no record in MCONF.DAT:", true},
    SectionInfo{Section::ConfigurationRecord, "comparing a detail line with the conference records",
                "a conference record whose name fields have no NUL end; and", true},
    SectionInfo{Section::TallyFileOpen, "opening a tally file",
                "a tally file cannot be created in the current directory"},
    SectionInfo{Section::TallyRecordRead, "reading a tally file's records",
                "a read error of a tally file that was already there"},
    SectionInfo{Section::CountAdded, "adding a detail line's count to a tally record",
                "a conference's count would reach 10000"},
    SectionInfo{Section::UpdatedRecord, "an updated tally record",
                "after a line whose last conference record matched:", true},
    SectionInfo{Section::NewRecord, "starting a new tally record",
                "a conference numbered 10000 or more receives its first mail"},
    SectionInfo{Section::NewRecordFields, "the new tally record's name and count",
                "a detail line's count has more than 4 digits"},
    SectionInfo{Section::NewRecordAppended, "a new tally record",
                "after a line whose last conference record was new:", true},
    SectionInfo{Section::SortConversion, "converting the tally files to sort lines", ""},
    SectionInfo{Section::SortCommands, "sorting the lines of each tally file", ""},
    SectionInfo{Section::SortRestore, "writing the first sorted tally file",
                "the tally directory's disk is full or cannot be read, or a work file left by "
                "an earlier run cannot be removed (a directory of that name, say)"},
    SectionInfo{Section::SortRename,
                "writing the other sorted tally files; the date and time of day",
                "as for 20, for every network after the first with a tally file"},
    SectionInfo{Section::PlainReport, "writing the plain report",
                "its directory (line 4) is missing or not writable, or sticky with another "
                "user's report in it; the report is a symbolic link this run does not follow, "
                "write-protected or one of the BBS's files; when no network has a tally file, "
                "also what 24 lists; as root, before 5 with nothing changed, another user can "
                "write its directory or change the way to it (run marfin as that user)"},
    SectionInfo{Section::PlainBoxHead, "the plain report's network box heads", ""},
    SectionInfo{Section::PlainBoxBody, "the plain report's boxes, totals and footer",
                "the report directory's disk is full, a network's total is wider than its "
                "column, or the grand total reaches one million"},
    SectionInfo{Section::ColourReport, "writing the colour report",
                "as for 22; the new plain report stands, but for what is found before 5"},
    SectionInfo{Section::ColourBoxHead, "the colour report's network box heads", ""},
    SectionInfo{Section::ColourBoxBody, "the colour report's boxes, totals and footer",
                "as for 24; the new plain report stands"},
    SectionInfo{Section::History, "the mail history (with --history)",
                "before 5, when the history is checked: the file is not a marfin history, has "
                "a newer schema, cannot be written by this user, or another run holds it "
                "longer than the busy timeout; it, a journal beside it or its directory can be "
                "written by another user, or it or a journal is another user's; a journal "
                "name is not a regular file (a FIFO, a link); a link at its name is not one "
                "the reports' rule follows; it is one of the files the run reads or a report "
                "(nothing has been changed); after 27, when the run is recorded: the reports "
                "and tally files are complete, the history is as it was"},
    SectionInfo{Section::Metrics, "writing the metrics file (with --metrics)",
                "before 5, with nothing changed: the file is not empty and not a metrics file "
                "marfin wrote, it is one of the files the run reads, a report or the history, "
                "or as root another user can write its directory or change the way to it; "
                "after the run, the file cannot be replaced (its directory is missing or not "
                "writable, the disk is full): the run is complete all the same; a run that "
                "stopped earlier keeps its own status and adds this cause line"},
};

}  // namespace

// The span looks straight at the constant array, which lives as long as the program, so a caller
// may keep it and nothing is copied. Its entries carry fails as stored, which for some sections is
// only the start of a sentence; the full text comes from calling Stops on the entry.
std::span<const SectionInfo> SectionTable() { return kTable; }

// Builds the sentence anew on each call and returns it as a string of its own. For the four
// entries marked left_in_force (sections 9, 10, 14 and 17) fails ends in a colon or in "; and",
// and the shared ending is added here, so printing fails directly would show a sentence cut off.
// For the others the result equals fails, empty where that is empty, as for 18.
std::string SectionInfo::Stops() const {
    // A copy is needed because fails is a view of constant text and cannot be appended to.
    std::string stops(fails);
    // The appended text begins with a blank because the stored fragments end without one. Section
    // 14 becomes "after a line whose last conference record matched: a read error of the import
    // log, or a full disk ...". A new entry with this flag must end so that the same words can
    // follow it.
    if (left_in_force) {
        // A detail line leaves the section of its last step in force, and the next read
        // of the log, or the write of a tally file named after no network at the end of
        // the import, fails under it.
        stops +=
            " a read error of the import log, or a full disk while a tally file named "
            "after no network of the table (such as .DAT) is written at the end of the "
            "import";
    }
    // An empty result is a valid answer, meaning that no cause is listed for the section.
    return stops;
}

// Goes through the table from the front until the section matches, at most one pass over a few
// dozen entries. The result is a reference to constant data of static lifetime, so it can be held
// without copying. A value with no entry is no error: it gets the fallback at the end.
const SectionInfo& Describe(Section section) {
    // The loop variable must stay a reference: info is returned by reference, and a copy made for
    // each turn would be gone when the caller reads it.
    for (const SectionInfo& info : kTable) {
        if (info.section == section) return info;
    }
    // Reached for Section::None, which the table leaves out because it is not a phase of the run,
    // and for a value that has no entry. It is static so that the returned reference outlives the
    // call. Its empty fails makes Stops return an empty string.
    static constexpr SectionInfo kNone{Section::None, "before the run", ""};
    return kNone;
}

}  // namespace marfin
