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
// separator is pointed out as the likely mistake.
std::string RunParameterNote(int line, std::string_view what, std::string_view value,
                             bool is_directory);

// A name as it may be shown on one console line: control bytes are escaped.
std::string Printable(std::string_view text);

}  // namespace marfin
