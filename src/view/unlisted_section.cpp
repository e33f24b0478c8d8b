// A table per cause, a row per name or tally file; a row that the window's later runs did
// not have is marked fixed, and the fix names the conferences of the rows still seen.
#include "view/unlisted_section.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "common/number.h"
#include "view/history_text.h"
#include "view/html_text.h"
#include "view/section_markup.h"

namespace marfin::view {

namespace {

using history::Sightings;

bool Fixed(const Sightings& seen) { return seen.runs_since > 0; }

// Leaves the heading cell open, so that UnshownTallies can add the file's meaning to it; each
// caller writes the closing th itself.
void OpenRow(TextOutput& out, const Sightings& seen, std::string_view heading) {
    out << (Fixed(seen) ? "<tr class=\"fixed\">" : "<tr>") << "<th scope=\"row\">";
    AppendHistoryText(out, heading);
}

// The row's last cells: its messages, its runs, and when it was seen.
void CloseRow(TextOutput& out, std::int64_t messages, const Sightings& seen) {
    // These three cells must match the last three columns of each table here: Messages, Runs,
    // Seen.
    Cell(out, DecimalText(messages));
    Cell(out, DecimalText(seen.runs));
    out << "<td class=\"t\">";
    std::optional<history::Date> first = history::StampDate(seen.first_run);
    std::optional<history::Date> last = history::StampDate(seen.last_run);
    // A stamp may yield no date; then the dates are left out and only a fixed note can fill the
    // cell. Runs that begin and end on the same day show one date instead of a span.
    if (first && last) out << (*first == *last ? ProseDate(*first) : ProseSpan(*first, *last));
    if (Fixed(seen)) out << "; fixed: not in the " << Counted(seen.runs_since, "run") << " since";
    out << "</td></tr>\n";
}

// "a, b and c", each written by item.
template <typename Item, typename Write>
void Listed(TextOutput& out, const std::vector<Item>& items, const Write& item) {
    // The separator is written before an item, chosen by whether that item is the last: three
    // items give "a, b and c", two give "a and b", one stands alone, and an empty list writes
    // nothing.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out << (i + 1 == items.size() ? " and " : ", ");
        item(items[i]);
    }
}

void UnknownNames(const std::vector<history::UnknownNameMail>& names, TextOutput& out) {
    if (names.empty()) return;
    out << "<h3>Names that are no conference's</h3>\n";
    // The column of similar names is there only if at least one name has some. The choice holds
    // for the whole table, so that the head and every row have the same number of cells: five with
    // it, four without.
    bool like = std::any_of(names.begin(), names.end(),
                            [](const history::UnknownNameMail& n) { return !n.near.empty(); });
    if (like) {
        OpenTable(out, {{"Name in the import log", true},
                        {"Like a conference's", true},
                        {"Messages"},
                        {"Runs"},
                        {"Seen", true}});
    } else {
        OpenTable(out, {{"Name in the import log", true}, {"Messages"}, {"Runs"}, {"Seen", true}});
    }
    for (const history::UnknownNameMail& name : names) {
        OpenRow(out, name.seen, name.name);
        out << "</th>";
        if (!like) {
            CloseRow(out, name.messages, name.seen);
            continue;
        }
        // In the wider table a name with nothing near it still gets this cell, left empty, or its
        // figures would move under the wrong headings.
        out << "<td class=\"t\">";
        Listed(out, name.near, [&out](const history::NearName& near) {
            ConferenceText(out, near.conference);
            out << " (";
            AppendHistoryText(out, near.conference.network);
            out << (near.kind == history::NearName::Kind::LetterCase
                        ? ") but for letter case"
                        : ") in its first 25 characters, all a tally record keeps");
        });
        out << "</td>";
        CloseRow(out, name.messages, name.seen);
    }
    CloseTable(out);
    Fix(out,
        "add the conference in the BBS's conference set-up, or correct the name its mail is "
        "imported under; a name like a conference's to that conference's name, whole and "
        "spelt as MCONF.DAT has it.");
}

void UnshownTallies(const std::vector<history::UnshownTallyMail>& tallies, TextOutput& out) {
    if (tallies.empty()) return;
    out << "<h3>Tally files that no box shows</h3>\n";
    OpenTable(
        out,
        {{"Tally file", true}, {"Its conferences", true}, {"Messages"}, {"Runs"}, {"Seen", true}});
    std::vector<history::ConferenceRef> to_fix;
    // Keeps a conference that several tally files share from being named twice in the fix, while
    // to_fix holds the order of first appearance. Number, name and network must all be equal to
    // count as the same one.
    std::set<std::tuple<std::int64_t, std::string, std::string>> listed;
    for (const history::UnshownTallyMail& tally : tallies) {
        OpenRow(out, tally.seen, tally.file);
        out << ": ";
        AppendHistoryText(out, TallyFileMeaning(tally));
        out << "</th><td class=\"t\">";
        Listed(out, tally.conferences, [&out](const history::ConferenceMail& c) {
            ConferenceText(out, c.conference);
            out << " " << DecimalText(c.messages);
        });
        out << "</td>";
        CloseRow(out, tally.messages, tally.seen);
        // A fixed row stays in the table but adds nothing to the fix. If a fixed file has
        // conferences 12 and 14 and one still seen has 14 and 20, the fix names 14 and 20.
        if (Fixed(tally.seen)) continue;
        for (const history::ConferenceMail& c : tally.conferences) {
            const history::ConferenceRef& ref = c.conference;
            // insert reports in second whether the entry was new, so the test and the recording
            // are one step.
            if (listed.insert({ref.number, ref.name, ref.network}).second) to_fix.push_back(ref);
        }
    }
    CloseTable(out);
    out << "<p class=\"fix\">Fix: in the BBS's conference set-up, give ";
    // Empty when no row still seen has a conference, for example when every row is fixed; the
    // sentence then needs a general object in place of the list.
    if (to_fix.empty()) {
        out << "these conferences";
    } else {
        Listed(out, to_fix, [&out](const history::ConferenceRef& c) { ConferenceText(out, c); });
    }
    out << " the network field of the box that should show them: Local for a local "
           "conference.</p>\n";
}

void SharedNames(const std::vector<history::SharedNameMail>& names, TextOutput& out) {
    if (names.empty()) return;
    out << "<h3>Names that count in several boxes</h3>\n";
    OpenTable(out, {{"Conference name", true},
                    {"Messages in each network", true},
                    {"Messages"},
                    {"Runs"},
                    {"Seen", true}});
    for (const history::SharedNameMail& name : names) {
        OpenRow(out, name.seen, name.name);
        out << "</th><td class=\"t\">";
        // For each network the conferences of this name are searched again for those that belong
        // to it. A network with conferences 3 and 7 is written with its messages and then
        // "(conference 3 and 7)".
        Listed(out, name.networks, [&](const history::NetworkMessages& network) {
            Name(out, network.network);
            out << " " << DecimalText(network.messages);
            std::vector<std::int64_t> numbers;
            for (const history::ConferenceRef& c : name.conferences) {
                if (c.network == network.network) numbers.push_back(c.number);
            }
            // Leaves only the lambda: the network keeps its name and messages without a bracket,
            // and Listed goes on to the next one.
            if (numbers.empty()) return;
            out << " (conference ";
            Listed(out, numbers, [&out](std::int64_t number) { out << DecimalText(number); });
            out << ")";
        });
        out << "</td>";
        CloseRow(out, name.messages, name.seen);
    }
    CloseTable(out);
    Fix(out,
        "rename all but one of these conferences in the BBS's conference set-up: each message "
        "imported under such a name counts in the box of every network that has it.");
}

}  // namespace

// Returns plain text with the field and network names unescaped; UnshownTallies passes it through
// AppendHistoryText before it reaches the page. Fields "", "FIDO" and "Local" give "the tally file
// for an empty network field and the network fields 'FIDO' and 'Local'".
std::string TallyFileMeaning(const history::UnshownTallyMail& tally) {
    std::vector<std::string> fields;
    // Empty fields are only noted, not collected, so several of them are mentioned once, ahead of
    // the named ones.
    bool empty = false;
    for (const std::string& field : tally.fields) {
        if (field.empty()) {
            empty = true;
        } else {
            fields.push_back(field);
        }
    }
    std::string meaning = "the tally file for ";
    if (empty) meaning += "an empty network field";
    if (empty && !fields.empty()) meaning += " and ";
    if (!fields.empty())
        meaning += fields.size() == 1 ? "the network field " : "the network fields ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) meaning += i + 1 == fields.size() ? " and " : ", ";
        meaning += "'" + fields[i] + "'";
        // Adds the network a field matches apart from letter case directly after that field, so
        // that in a longer list it is clear which one is meant.
        for (const auto& [field, network] : tally.spelled_unlike) {
            if (field == fields[i])
                meaning += " (the network '" + network + "' but for letter case)";
        }
    }
    return meaning;
}

void WriteUnlistedMail(const history::UnlistedMail& mail, TextOutput& out) {
    out << "<section id=\"unlisted-mail\">\n<h2>Mail that no box showed</h2>\n";
    // Built once, because both the message for an empty result and the introduction to the tables
    // name the same days.
    std::string days = Counted(mail.days.Count(), "day") + " " + SpanText(mail.days);
    // With all three lists empty the section is closed here and the function ends; otherwise the
    // closing tag comes after the tables.
    if (mail.unknown_names.empty() && mail.unshown_tallies.empty() && mail.shared_names.empty()) {
        out << "<p>None: every message of the " << days << " showed in its box.</p>\n</section>\n";
        return;
    }
    out << "<p>In the " << days
        << ", by cause; a cause that the latest runs did not have shows as fixed:</p>\n";
    // Each of the three writes nothing for an empty list, so only the causes that occurred get a
    // heading, a table and a fix.
    UnknownNames(mail.unknown_names, out);
    UnshownTallies(mail.unshown_tallies, out);
    SharedNames(mail.shared_names, out);
    out << "</section>\n";
}

}  // namespace marfin::view
