// The run's one error type and the section number in force.
// Every phase stores its section number before it starts; a failure anywhere carries
// the number in force at the moment it is raised, together with a plain-words cause.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace marfin {

namespace detail {
inline int section_in_force = 0;  // stored before every phase; read by the error trap
}

// Stores n as the section number in force (1 and 3 to 27 are used). Inline: the tally
// update stores several numbers for every detail line.
inline void SetSection(int n) { detail::section_in_force = n; }
inline int CurrentSection() { return detail::section_in_force; }

class Error : public std::runtime_error {
public:
    // The section is the one in force when the error is raised.
    explicit Error(const std::string& cause);
    Error(int section, const std::string& cause);
    int Section() const { return section_; }

private:
    int section_;
};

// "<action> '<value>': <reason>", the shape of every cause line.
std::string Cause(std::string_view action, std::string_view value, std::string_view reason);
// The same with the C library's text for errno_value as the reason.
std::string SystemCause(std::string_view action, std::string_view value, int errno_value);

// Where a failing name came from, for the cause line: " (line 2 of the run parameters
// names the system data directory 'bbs/')". A directory line without its final
// separator is pointed out as the likely mistake, and so is a line that begins with a
// UTF-8 byte order mark.
std::string RunParameterNote(int line, std::string_view what, std::string_view value,
                             bool is_directory);

// What a cause adds when a DOS text file ran out of lines: nothing, or, when the text
// read holds line feeds, that the file was saved with Linux line ends.
std::string LineEndHint(std::string_view text_read);

// A name as it may be shown on one console line: every byte a terminal would act on or
// hide is written as \xNN: C0 controls and DEL, C1 controls (single bytes 0x80-0x9F or
// UTF-8), bytes that are not well-formed UTF-8 (code page 437 letters among them) and
// invisible format characters such as the byte order mark U+FEFF.
std::string Printable(std::string_view text);

}  // namespace marfin
