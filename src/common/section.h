// The sections of a run: each phase enters its section before it starts, and a failure
// anywhere is reported under the section in force, whose number is then the exit status.
// The table below is the one list of them; the manual and the README are checked against it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace marfin {

enum class Section : std::uint8_t {
    None = 0,  // before the first phase; never shown
    RunParameters = 1,
    SystemRecord = 3,
    ConferenceConfiguration = 4,
    StaleTallyFiles = 5,
    LogHeaderStart = 6,
    LogHeaderMiddle = 7,
    LogHeaderEnd = 8,
    DetailLine = 9,
    ConfigurationRecord = 10,
    TallyFileOpen = 11,
    TallyRecordRead = 12,
    CountAdded = 13,
    UpdatedRecord = 14,
    NewRecord = 15,
    NewRecordFields = 16,
    NewRecordAppended = 17,
    SortConversion = 18,
    SortCommands = 19,
    SortRestore = 20,
    SortRename = 21,
    PlainReport = 22,
    PlainBoxHead = 23,
    PlainBoxBody = 24,
    ColourReport = 25,
    ColourBoxHead = 26,
    ColourBoxBody = 27,
    History = 28,  // with --history: checking the history before 5, recording the run after 27
    Metrics = 29,  // with --metrics: the metrics file, last
};

// One section: its number, the phase it opens, and what can make a run stop there (empty
// where nothing can fail any more: such a section is still entered as the run passes it,
// and stays in force until the next, so a failure of the step after it shows its number).
struct SectionInfo {
    Section section;
    std::string_view phase;
    std::string_view fails;
    // A detail line can leave this section in force for the step after it.
    bool left_in_force = false;

    // What can stop a run here, in one sentence; empty when nothing can.
    std::string Stops() const;
};

// Every section, by number.
std::span<const SectionInfo> SectionTable();

// The table's entry of a section.
const SectionInfo& Describe(Section section);

constexpr int Number(Section section) { return static_cast<int>(section); }

namespace detail {
inline Section section_in_force = Section::None;  // entered before every phase; read by the trap
}

// Makes section the one in force. It stays in force after the step that entered it, until
// the next section is entered: the run is one straight pass, and the number the trap shows
// is the last one entered. Inline: the tally update enters several for every detail line.
inline void EnterSection(Section section) { detail::section_in_force = section; }
inline Section CurrentSection() { return detail::section_in_force; }

}  // namespace marfin
