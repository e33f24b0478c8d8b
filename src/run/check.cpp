// The check's findings, gathered as the dry run's phases pass them, and what it prints.
#include "run/check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/cp437.h"
#include "common/error.h"
#include "common/fixed_field.h"
#include "history/calendar.h"
#include "platform/dos_name.h"
#include "platform/file_identity.h"
#include "platform/stop_signal.h"
#include "run/bbs_files.h"
#include "run/exit_status.h"
#include "run/run_sequence.h"
#include "tally/tally_record.h"

namespace marfin::run {

namespace {

// A name from the BBS's files as a Linux terminal shows it: each code page 437 byte as
// its glyph, so that no byte acts on the terminal.
std::string Quoted(std::string_view cp437) { return "'" + Cp437Text(cp437) + "'"; }

struct Warning {
    // Both texts are clauses without a full stop: CheckRun ends each with one when it prints them,
    // so a text that brought its own would show two.
    std::string what;
    std::string fix;
};

// What the import log's bytes tell besides its lines: its first bytes (the header) and
// whether its last line has its line end.
struct LogBytes {
    // Holds at most the log's first 4096 bytes, gathered over as many blocks as that takes, since
    // the header may be split between two of them. HeaderDate looks no further than this.
    std::string start;
    // Starts as a line end, so that a log with no text at all, empty or opening with Ctrl-Z, does
    // not count as one whose last line is unfinished.
    char last = '\r';
    bool ended = false;  // a Ctrl-Z has been met: the text ended there

    // Blocks must come in the log's order, since both the start and the last byte are carried from
    // one call to the next. Once a Ctrl-Z has been met, later blocks can still fill up the start
    // but no longer change the last byte.
    void See(std::string_view block) {
        if (start.size() < 4096) start.append(block.substr(0, 4096 - start.size()));
        if (ended) return;
        // Without a Ctrl-Z, z is npos and substr gives the whole block. With "ab\r", Ctrl-Z, "xy",
        // the text is "ab\r", so last becomes the carriage return and the bytes behind the mark do
        // not count. A block that opens with Ctrl-Z has an empty text and leaves last as the block
        // before it set it.
        std::size_t z = block.find('\x1a');
        std::string_view text = block.substr(0, z);
        if (!text.empty()) last = text.back();
        ended = z != std::string_view::npos;
    }
};

// What the check has found so far, gathered as the dry run's phases pass, and printed
// whether or not a run would complete.
class Findings final : public DryRunFindings {
public:
    std::string text;  // the files read and the boxes
    std::vector<Warning> warnings;

    // Adds the line end itself, so callers pass a line without one; an empty string makes a blank
    // line.
    void Line(const std::string& line) { text += line + "\n"; }
    void Warn(std::string what, std::string fix) {
        warnings.push_back({std::move(what), std::move(fix)});
    }

    // The overrides below are defined after the helper functions they call, each of which takes
    // the Findings to add its lines and warnings to. The order in which the phases call them is
    // therefore the order of the printed text.
    void BbsFilesRead(const RunParameters& params, const std::string& system_name,
                      const bbs::ConferenceConfiguration& config,
                      const tally::TallyNames& names) override;
    void TallyDirectoryChecked(const RunParameters& params,
                               const bbs::ConferenceConfiguration& config) override;
    void LogBlockRead(std::string_view block) override { log_.See(block); }
    void ImportTallied(const RunParameters& params, const tally::UnlistedMail& unlisted,
                       const bbs::ConferenceConfiguration& config,
                       const platform::ClockReading& now) override;
    void HistoryLookedAt(const std::string& path, const history::CheckedHistory& history,
                         const LogDigest& log, const RunParameters& params) override;
    void Completed(const bbs::NetworkTable& networks, const tally::TallyNames& names,
                   const tally::SortedTallyFiles& sorted,
                   const report::ReportModel& model) override;

private:
    // Filled block by block through LogBlockRead and judged in ImportTallied, so the log must have
    // been read to its end before that call.
    LogBytes log_;
};

// A field as its digits begin, the blanks before them dropped.
std::string_view WithoutLeadingBlanks(std::string_view field) {
    // A field of blanks only makes find_first_not_of return npos; the minimum with the field's
    // size then drops the whole field and gives an empty view, where npos would be past the end of
    // the view.
    field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    return field;
}

// "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The test for the first item comes before the one for the last, so a single item stands
        // alone without " and ". Two items give "a and b", and no items give an empty text.
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// The first text of the form mm-dd-yyyy (not after a digit) in the log's six header
// lines, as the import's "Started 12-23-2026 03:00:12" line has it, as a date; or nothing,
// also when that text is no date of the calendar.
std::optional<history::Date> HeaderDate(std::string_view start, std::string& written) {
    std::size_t lines = 0;
    // The bound i + 10 keeps start[i + 9], the farthest byte the form looks at, inside the text; a
    // start shorter than 10 bytes gives no turn at all. Lines are counted by their carriage
    // returns, so the search ends at the sixth one and a date in the detail lines below is not
    // taken for the header's.
    for (std::size_t i = 0; i + 10 <= start.size() && lines < 6; ++i) {
        if (start[i] == '\r') ++lines;
        auto digit = [&](std::size_t k) { return start[i + k] >= '0' && start[i + k] <= '9'; };
        bool form = digit(0) && digit(1) && start[i + 2] == '-' && digit(3) && digit(4) &&
                    start[i + 5] == '-' && digit(6) && digit(7) && digit(8) && digit(9);
        // The look at the byte before keeps a longer number from being read from its middle: in
        // "112-23-2026" the form fits at the second byte, but the 1 in front rules it out.
        if (!form || (i > 0 && start[i - 1] >= '0' && start[i - 1] <= '9')) continue;
        // The first text of the form settles the result. One such as 13-45-2026 is stored in
        // written and ends the search with no date, even if a real date follows it, so callers
        // must go by the returned value and not by written.
        written = std::string(start.substr(i, 10));
        return history::ParseDosDate(written);
    }
    return std::nullopt;
}

void ReadTheBbsFiles(Findings& found, const RunParameters& params, const std::string& system_name,
                     const bbs::ConferenceConfiguration& config) {
    // Paths go through Printable and names from the BBS's files through Quoted, because only the
    // latter are code page 437 bytes to be turned into their glyphs.
    found.Line("Run parameters file '" + Printable(params.path) + "':");
    found.Line("  system name        " + Quoted(system_name));
    found.Line("  configuration      '" + Printable(config.path) +
               "': " + std::to_string(config.record_count) + " conferences in " +
               std::to_string(config.networks.size()) + " networks");
}

// Names over 25 characters that their tally records cut to the same text in one box.
void LongNamesCutAlike(Findings& found, const bbs::ConferenceConfiguration& config,
                       const tally::TallyNames& names) {
    // The key is the tally file's base name with the cut name, so equal cuts in different tally
    // files do not meet. The value is a set of whole names: a conference name configured twice
    // counts once there and brings no warning by itself, while two names that differ only from
    // their 26th character on make a set of two.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> cut;
    for (const bbs::ConferenceRecord& record : config.records) {
        if (!record.ConferenceName || !record.NetworkName) continue;
        if (record.ConferenceName->size() <= tally::kNameWidth) continue;
        cut[{names.BaseName(*record.NetworkName),
             record.ConferenceName->substr(0, tally::kNameWidth)}]
            .insert(*record.ConferenceName);
    }
    for (const auto& [key, full] : cut) {
        if (full.size() < 2) continue;
        std::vector<std::string> quoted;
        for (const std::string& name : full) quoted.push_back(Quoted(name));
        found.Warn("the conferences " + Listed(quoted) + " all show as " + Quoted(key.second) +
                       ", their first 25 characters, in tally file '" +
                       Printable(tally::TallyFileName(key.first)) + "'",
                   "shorten the names in the BBS's conference set-up so that their first 25 "
                   "characters differ");
    }
}

// Networks whose tally files are not their first 8 characters.
void SharedStarts(Findings& found, const bbs::NetworkTable& networks,
                  const tally::TallyNames& names) {
    // The key is put in upper case so that names whose starts differ only in letter case fall into
    // one group. The names themselves are kept as configured, because they are shown and looked up
    // in names by that spelling.
    std::map<std::string, std::vector<std::string>> by_start;
    for (const bbs::NetworkEntry& entry : networks) {
        by_start[AsciiUpper(tally::PlainBaseName(entry.Name))].push_back(entry.Name);
    }
    for (const auto& [start, group] : by_start) {
        if (group.size() < 2) continue;
        std::vector<std::string> files;
        for (const std::string& name : group) {
            files.push_back(Quoted(name) + " in '" +
                            Printable(tally::TallyFileName(names.BaseName(name))) + "'");
        }
        found.Warn("the networks " + Listed(files) +
                       " share their first 8 characters, so not every tally file is named "
                       "after them",
                   "nothing to change for marfin; a script of your own that looks for a "
                   "network's tally file should use the names above");
    }
}

// The tally directory as one of the BBS's directories (the run parameters file belongs
// in the tally directory).
void TallyDirectoryOfTheBbs(Findings& found, const RunParameters& params,
                            const bbs::ConferenceConfiguration& config) {
    // Directories are compared by identity and not by path, so a BBS directory reached through a
    // link or another spelling is still recognised. When the current directory cannot be
    // identified nothing is warned of; without that test, two identities that are both missing
    // would compare equal.
    std::optional<platform::FileIdentity> here = platform::IdentityOf(".");
    for (const platform::GuardedFile& file : BbsFiles(params, config.path)) {
        if (file.path == params.path) continue;
        if (!here || platform::IdentityOf(platform::DirectoryOf(file.path)) != here) continue;
        found.Warn("the tally directory, the current one, holds " + file.what +
                       ": marfin removes and writes files there named after the networks",
                   "run marfin from a directory of its own");
        // One warning is enough for the directory: several of the BBS's files often lie together,
        // and the fix is the same for all of them. The file named is the first in the order of
        // BbsFiles.
        return;
    }
}

void UnshownFiles(Findings& found, const tally::UnlistedMail& unlisted,
                  const bbs::NetworkTable& networks) {
    // One warning is made per tally file, not per conference, as one file may hold the mail of
    // several conferences and of several spellings of the network field.
    for (const tally::UnshownTallyFile& file : unlisted.unshown_files) {
        std::vector<std::string> conferences;
        for (tally::TallyRecordView record : tally::TallyRecords(file.records)) {
            conferences.push_back(std::string(WithoutLeadingBlanks(record.NumberField())) + " " +
                                  Quoted(TrimTrailingBlanks(record.NameField())) + " (" +
                                  std::string(WithoutLeadingBlanks(record.CountField())) + ")");
        }
        std::vector<std::string> fields;
        std::string spelled;
        for (const std::string& field : file.network_names) {
            fields.push_back(field.empty() ? "an empty network field"
                                           : "the network field " + Quoted(field));
            for (const bbs::NetworkEntry& entry : networks) {
                // Only a difference in letter case is reported: a field "fidonet" beside a network
                // "FidoNet" gets the hint, an exact match or an unrelated name does not. The hint
                // is a single text, so with several such pairs the last one found is shown.
                if (entry.Name != field && EqualsIgnoringAsciiCase(entry.Name, field)) {
                    spelled = " (" + Quoted(field) + " is spelled differently from the network " +
                              Quoted(entry.Name) + ")";
                }
            }
        }
        // Chooses singular or plural for the whole sentence by the number of conferences: "the
        // conference ... has ... its mail" for one, "the conferences ... have ... their mail"
        // otherwise.
        bool one = conferences.size() == 1;
        found.Warn(std::to_string(file.messages) + " messages go to no box: the conference" +
                       (one ? " " : "s ") + Listed(conferences) + (one ? " has " : " have ") +
                       Listed(fields) + spelled + ", so " + (one ? "its" : "their") +
                       " mail is tallied in '" + Printable(file.file) +
                       "', a tally file that no box and no total shows",
                   "in the BBS's conference set-up, give these conferences the network field of "
                   "the box that should show them: 'Local' for a local conference");
    }
}

void UnknownNames(Findings& found, const tally::UnlistedMail& unlisted,
                  const std::optional<std::string>& cut_off_name) {
    std::vector<std::string> listed;
    // The sum starts with the messages of names that were not kept one by one, so that the figure
    // in the warning covers them too. With 5 such messages and 12 kept names of 3 messages each,
    // it reads 41, ten names are listed, and the other two are behind the word "more".
    std::int64_t messages = unlisted.further_unknown_messages;
    std::size_t more = 0;
    // A name whose lines bring no message (a blank line of the log, say) costs nothing.
    for (const tally::UnknownName& name : unlisted.unknown_names) {
        if (name.messages == 0) continue;
        messages += name.messages;
        if (listed.size() < 10) {
            listed.push_back(Quoted(name.name) + " (" + std::to_string(name.messages) + ")");
        } else {
            ++more;
        }
    }
    // "more" goes in as a last item of its own, so Listed joins it as " and more". If only the
    // names not kept had mail, it is the sole item, and the warning is still given with its sum.
    if (more > 0 || unlisted.further_unknown_messages > 0) listed.push_back("more");
    if (listed.empty()) return;
    found.Warn(std::to_string(messages) +
                   " messages for names that are no conference's: " + Listed(listed) +
                   (cut_off_name ? " (" + Quoted(*cut_off_name) +
                                       " is in the incomplete record at the end of MCONF.DAT)"
                                 : ""),
               "add the conference in the BBS's conference set-up, or correct the name its mail "
               "is imported under");
}

void SharedNames(Findings& found, const tally::UnlistedMail& unlisted) {
    for (const tally::SharedName& name : unlisted.shared_names) {
        std::vector<std::string> networks;
        for (const std::string& network : name.networks) networks.push_back(Quoted(network));
        // The grand total is the sum of the boxes, so mail of a shared name enters it once for
        // each network: 7 messages of a conference in 2 networks add 14.
        found.Warn(Quoted(name.name) + " is a conference of " + Listed(networks) + ": its " +
                       std::to_string(name.messages) + " messages count in each box, and " +
                       std::to_string(name.networks.size()) + " times in the total",
                   "rename all but one of these conferences in the BBS's conference set-up");
    }
}

void IncompleteRecord(Findings& found, const bbs::ConferenceConfiguration& config,
                      const std::optional<std::string>& name) {
    // Warns only when bytes are left over behind at least one whole record; a configuration
    // without any whole record is passed over here.
    if (config.incomplete_record_bytes == 0 || config.record_count == 0) return;
    found.Warn("MCONF.DAT ends in " + std::to_string(config.incomplete_record_bytes) +
                   " bytes of an incomplete record, which are never read" +
                   (name ? ": the conference " + Quoted(*name) + " written there is left out" : ""),
               "the file was cut short (a copy or an edit that stopped?): restore it from the "
               "BBS's own set-up or a backup");
}

void LogLooks(Findings& found, const LogBytes& log, const std::string& path,
              const platform::ClockReading& now) {
    // Either a carriage return or a line feed counts as a line end, so a log with CR LF, with CR
    // alone or with LF alone passes.
    if (log.last != '\r' && log.last != '\n') {
        found.Warn("the import log's last line has no line end: is the import still writing it?",
                   "run marfin once the import has finished");
    }
    std::string written;
    std::optional<history::Date> date = HeaderDate(log.start, written);
    if (!date) {
        found.Line(
            "  header date        none of the form mm-dd-yyyy in its 6 header lines: the "
            "log's age is not checked");
        return;
    }
    history::Date today{now.Date()};
    // One day's difference is let through, as an import before midnight and a run after it would
    // show. A log of 12-23 is passed on 12-24 and warned of on 12-25. A header date later than
    // today gives a negative difference and no warning.
    if ((today - *date).count() >= 2) {
        found.Warn("the import log '" + Printable(path) + "' says it was made on " + written +
                       ", " + std::to_string((today - *date).count()) + " days ago",
                   "check that line 3 of the run parameters names the log of the last import");
    }
}

void Boxes(Findings& found, const bbs::NetworkTable& networks, const tally::TallyNames& names,
           const tally::SortedTallyFiles& sorted, const report::ReportModel& model) {
    found.Line("");
    found.Line("The boxes of this import:");
    for (std::size_t i = 0; i < networks.size(); ++i) {
        const bbs::NetworkEntry& entry = networks[i];
        std::string head = "  " + Quoted(entry.Name) + ", tally file '" +
                           Printable(tally::TallyFileName(names.BaseName(entry.Name))) + "': ";
        // The sorted files run parallel to the NetworkTable, so the same index serves both. No
        // tally file means no box; a tally file without a whole record still has one and is listed
        // below with 0 conferences.
        if (!sorted[i]) {
            found.Line(head + std::to_string(entry.ConferenceCount) +
                       " conferences, none receiving mail: no box");
            continue;
        }
        tally::TallyRecords records(*sorted[i]);
        std::size_t count = records.size();
        std::int64_t messages = 0;
        // The row is found by its entry index, since its name is cut to the column's width and two
        // networks could look alike. BuildReportModel makes no row for a tally file without
        // records, and messages then stays 0.
        for (const report::TotalsRow& row : model.totals) {
            if (row.entry == i) messages = row.messages_imported;
        }
        found.Line(head + std::to_string(count) + " of " + std::to_string(entry.ConferenceCount) +
                   " conferences receiving mail, " + std::to_string(messages) + " messages");
        for (tally::TallyRecordView record : records) {
            found.Line("    " + std::string(record.NumberField()) + " " +
                       Cp437Text(record.NameField()) + " " + Cp437Text(record.CountField()));
        }
    }
    found.Line("  Total messages imported: " + std::to_string(model.grand_total));
}

void HistoryHolds(Findings& found, const std::string& path,
                  const history::CheckedHistory& checked) {
    std::string line = "  history            '" + Printable(path) + "': ";
    // The two states in which the history is not read are dealt with first, and both return before
    // checked.history is looked at. Each still adds a warning, because whether this import is
    // recorded already remains open.
    if (checked.in_use) {
        found.Line(line +
                   "another program writes it now, or its write-ahead log holds what "
                   "is not in the file yet");
        found.Warn("the history '" + Printable(path) +
                       "' is in use by another program (a run of another tally directory, a "
                       "sysop's sqlite3, a dashboard): the check, which takes no lock, does not "
                       "read it, so whether it has recorded this import already is not seen",
                   "nothing: a run waits for the other program's lock (up to the busy "
                   "timeout) and reads it whole; or check again once it is done");
        return;
    }
    if (checked.cut_short) {
        found.Line(line + "a recording was cut short, and left its rollback journal");
        found.Warn("the history '" + Printable(path) +
                       "' holds a recording that was cut short (a crash or a power cut?): "
                       "whether it has recorded this import already cannot be seen before its "
                       "journal is rolled back",
                   "nothing: the next run rolls the history back to what it was before that "
                   "recording, then records");
        return;
    }
    // Without an opened history the span stays as constructed, with no newest run, so a history
    // that is not there and one that is empty both show as having no run recorded yet.
    history::HistorySpan span;
    if (checked.history) span = checked.history->Span();
    if (!span.newest) {
        found.Line(line + "no run recorded yet");
    } else {
        found.Line(line + std::to_string(span.runs) + (span.runs == 1 ? " run" : " runs") +
                   " recorded, the newest on " + history::DateText(*span.newest));
    }
}

// An import log the history has recorded: a run records it again only as a repeat.
void SeenByTheHistory(Findings& found, const history::History& history, const LogDigest& log,
                      const std::string& path) {
    // The log is recognised by its size and hash, not by its name, so a copy under another name is
    // found as well.
    std::optional<std::string> stamp = history.StampOfLog(log.Size(), log.Hash());
    if (!stamp) return;
    found.Warn("the import log '" + Printable(path) + "' is one the history '" +
                   Printable(history.Path()) + "' has recorded already, in the run of " + *stamp +
                   ": a run writes the reports but counts it in the history only as a repeat",
               "nothing, if this is a second run over the same import; otherwise check that "
               "line 3 of the run parameters names the log of the last import");
}

// An import log whose detail lines are a recorded import's under another header (the
// same import written again, with a new date): a run would record it as a new import.
void WrittenAgain(Findings& found, const history::History& history, const LogDigest& log,
                  const std::string& path) {
    std::optional<std::string> stamp =
        history.StampOfDetails(log.Size(), log.Hash(), log.DetailSize(), log.DetailHash());
    if (!stamp) return;
    found.Warn("the import log '" + Printable(path) + "' has the detail lines of the import " +
                   "that the history '" + Printable(history.Path()) + "' recorded in the run of " +
                   *stamp +
                   ", under another header: a run records it as a new import, and counts its "
                   "mail again",
               "nothing, if the board really got the same mail again; otherwise check that the "
               "import wrote a new log, and that line 3 of the run parameters names it");
}

void Findings::BbsFilesRead(const RunParameters& params, const std::string& system_name,
                            const bbs::ConferenceConfiguration& config,
                            const tally::TallyNames& names) {
    ReadTheBbsFiles(*this, params, system_name, config);
    LongNamesCutAlike(*this, config, names);
    SharedStarts(*this, config.networks, names);
    IncompleteRecord(*this, config, config.incomplete_record_name);
}

void Findings::TallyDirectoryChecked(const RunParameters& params,
                                     const bbs::ConferenceConfiguration& config) {
    TallyDirectoryOfTheBbs(*this, params, config);
}

void Findings::ImportTallied(const RunParameters& params, const tally::UnlistedMail& unlisted,
                             const bbs::ConferenceConfiguration& config,
                             const platform::ClockReading& now) {
    std::string log_path = platform::ResolveDosName(params.import_log);
    Line("  import log         '" + Printable(log_path) +
         "': " + std::to_string(unlisted.detail_lines) + " detail lines, " +
         std::to_string(unlisted.messages) + " messages");
    // Uses what LogBlockRead gathered; the findings that follow come from the tally of the same
    // import, and the line on the reports closes this part of the text.
    LogLooks(*this, log_, log_path, now);
    UnshownFiles(*this, unlisted, config.networks);
    UnknownNames(*this, unlisted, config.incomplete_record_name);
    SharedNames(*this, unlisted);
    Line("  reports            '" +
         Printable(platform::ResolveDosName(params.report_base + ".BBS")) + "', '" +
         Printable(platform::ResolveDosName(params.report_base + ".ANS")) + "'");
}

void Findings::HistoryLookedAt(const std::string& path, const history::CheckedHistory& history,
                               const LogDigest& log, const RunParameters& params) {
    HistoryHolds(*this, path, history);
    // The history's state is reported in either case, but the log can be looked up only in a
    // history that was opened.
    if (history.history) {
        std::string log_path = platform::ResolveDosName(params.import_log);
        SeenByTheHistory(*this, *history.history, log, log_path);
        WrittenAgain(*this, *history.history, log, log_path);
    }
}

void Findings::Completed(const bbs::NetworkTable& networks, const tally::TallyNames& names,
                         const tally::SortedTallyFiles& sorted, const report::ReportModel& model) {
    Boxes(*this, networks, names, sorted, model);
}

}  // namespace

// Prints the findings to out, then returns kComplete when a run would complete, the number of the
// section it would stop in, or kSignalBase plus the signal when the check itself was stopped. In
// the last two cases a line goes to errors too.
int CheckRun(const RunOptions& options, std::FILE* out, std::FILE* errors) {
    Findings found;
    // A failure comes back as a value, so whatever the phases found before it is still in found
    // and gets printed.
    std::optional<Failure> failure = DryRunSequence(options, found);
    std::string text = found.text;
    if (!found.warnings.empty()) {
        text += "\nWarnings:\n";
        for (const Warning& warning : found.warnings) {
            text += "  - " + warning.what + ".\n    Fix: " + warning.fix + ".\n";
        }
    }
    // A stop by signal falls through both branches: the findings are printed without a verdict.
    if (!failure) {
        text += "\nA run would complete.\n";
    } else if (failure->stop_signal == 0) {
        text += "\nA run would stop in section " + std::to_string(failure->section) + ": " +
                failure->cause + "\n";
    }
    // Written by length and not as a format, so a percent sign in a name or path is printed as it
    // stands.
    std::fwrite(text.data(), 1, text.size(), out);
    if (!failure) return kComplete;
    if (failure->stop_signal != 0) {
        // The check itself was stopped: it says nothing of where a run would stop.
        std::fprintf(errors, "marfin: stopped by %s in section %d\n",
                     platform::SignalName(failure->stop_signal).c_str(), failure->section);
        return kSignalBase + failure->stop_signal;
    }
    std::fprintf(errors, "marfin: %s\n", failure->cause.c_str());
    return failure->section;
}

}  // namespace marfin::run
