// The section table is the one list of sections: the manual's EXIT STATUS and SECTIONS
// and the README's exit-status table are made from it (MARFIN_UPDATE_GOLDEN=1 remakes
// them after a change to the table).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/section.h"
#include "run/exit_status.h"
#include "support/golden.h"

namespace marfin {
namespace {

// Builds the exit-status parts of the manual and the README from the section table and the other
// exit statuses, then compares them with the documents. ManualPart and ReadmePart write the
// markup, and small helpers supply the lists of quiet and unused section numbers. The lists and
// the ranges rely on the table being in ascending order, which the first test checks.
std::string Capitalised(std::string_view text) {
    std::string out(text);
    // Only a to z are changed, by the ASCII distance of 32; a digit, a capital or an empty text
    // stays as it is.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
    return out;
}

// Starts in lower case and has no full stop, because ManualPart puts it after "phase: " and adds
// the stop itself.
constexpr std::string_view kNothingFails =
    "nothing can fail here any more; the run enters it as it passes, and a failure of the "
    "step after it would show its number";

// The sections nothing can fail in, as "18, 19, 23 and 26".
std::string QuietSections() {
    // Gathered first, because the word before a number depends on whether it is the last one.
    std::vector<std::string> numbers;
    for (const SectionInfo& info : SectionTable()) {
        if (info.Stops().empty()) numbers.push_back(std::to_string(Number(info.section)));
    }
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // For 18, 19, 23 and 26 the separators are nothing, a comma, a comma and "and". A single
        // number gets none.
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + numbers[i];
    }
    return text;
}

// The numbers between the first and the last section that no section has.
std::string UnusedNumbers() {
    std::string text;
    int expected = Number(SectionTable().front().section);
    for (const SectionInfo& info : SectionTable()) {
        // Walks up to the next section's number and writes each one passed. With sections 4 and 7,
        // expected is 5 after the first, so 5 and 6 are listed, and it then moves on to 8.
        for (; expected < Number(info.section); ++expected) {
            text += (text.empty() ? "" : ", ") + std::to_string(expected);
        }
        expected = Number(info.section) + 1;
    }
    return text;
}

std::string ManualPart() {
    std::string man = ".SH \"EXIT STATUS\"\n";
    // One tagged paragraph of the man page: the statuses in bold as the tag, then the text on a
    // line of its own.
    auto entry = [&](std::string_view statuses, const std::string& text) {
        man += ".TP\n.B \"" + std::string(statuses) + "\"\n" + text + "\n";
    };
    auto other = run::OtherExitStatuses();
    // The first of the other statuses goes before the range of section numbers and the rest after
    // it, hence subspan(1) below. The list must therefore hold at least one entry.
    entry(other[0].statuses,
          Capitalised(other[0].what) + ": " + std::string(other[0].details) + ".");
    entry(std::to_string(Number(SectionTable().front().section)) + " to " +
              std::to_string(Number(SectionTable().back().section)),
          "The run stopped in that section (see SECTIONS); nothing after it was done.");
    for (const run::ExitStatusInfo& info : other.subspan(1)) {
        entry(info.statuses, Capitalised(info.what) + ": " + std::string(info.details) + ".");
    }
    man +=
        ".SH SECTIONS\n"
        "Each phase of a run enters its section before it starts, and a run that fails "
        "exits with the number of the section in force; the line on standard error says "
        "what failed. There is no section " +
        UnusedNumbers() + ".\n";
    for (const SectionInfo& info : SectionTable()) {
        std::string stops = info.Stops();
        // Quiet sections are listed here too, with kNothingFails in place of their causes.
        entry(std::to_string(Number(info.section)),
              Capitalised(info.phase) + ": " +
                  (stops.empty() ? std::string(kNothingFails) : stops) + ".");
    }
    return man;
}

std::string ReadmePart() {
    std::string md =
        "| status | the run was | why, and what to do |\n"
        "|---|---|---|\n";
    auto row = [&](std::string_view status, std::string_view what, std::string_view why) {
        md += "| " + std::string(status) + " | " + std::string(what) + " | " + std::string(why) +
              " |\n";
    };
    auto other = run::OtherExitStatuses();
    row(other[0].statuses, other[0].what, other[0].details);
    for (const SectionInfo& info : SectionTable()) {
        std::string stops = info.Stops();
        // Quiet sections get no row, since there is nothing to do about them; the sentence after
        // the table names them instead.
        if (!stops.empty()) row(std::to_string(Number(info.section)), info.phase, stops);
    }
    for (const run::ExitStatusInfo& info : other.subspan(1))
        row(info.statuses, info.what, info.details);
    md += "\nSections " + QuietSections() +
          " are entered as the run passes, but nothing can fail in them any more; there is no "
          "section " +
          UnusedNumbers() + ".\n";
    return md;
}

TEST(SectionTable, HoldsEachSectionOnceByNumber) {
    int last = 0;
    for (const SectionInfo& info : SectionTable()) {
        // Strictly greater, starting from 0, so one comparison proves that the numbers are
        // positive, in ascending order and free of duplicates.
        EXPECT_GT(Number(info.section), last) << info.phase;
        EXPECT_FALSE(info.phase.empty()) << Number(info.section);
        // Addresses are compared: Describe must hand out the table's own entry, not an equal copy.
        EXPECT_EQ(&Describe(info.section), &info) << info.phase;
        last = Number(info.section);
    }
    EXPECT_EQ(Describe(Section::None).section, Section::None);
}

// Each call names the document, the two marker lines around the generated part, and the text
// expected there. The markers are in the comment syntax of their format, roff or HTML, so readers
// of the finished page do not see them.
TEST(SectionTable, TheManualAndTheReadmeAreMadeFromIt) {
    test::ExpectGeneratedPart("docs/marfin.1",
                              ".\\\" exit statuses and sections:", ".\\\" end of the sections",
                              ManualPart());
    test::ExpectGeneratedPart("README.md",
                              "<!-- exit-status table:", "<!-- end of the exit-status table -->",
                              ReadmePart());
}

}  // namespace
}  // namespace marfin
