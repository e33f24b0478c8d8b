// The run's one error type: a failure anywhere carries the section in force at the moment
// it is raised, together with a plain-words cause.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/section.h"

namespace marfin {

class Error : public std::runtime_error {
public:
    // The section is the one in force when the error is raised.
    explicit Error(const std::string& cause);
    Error(marfin::Section section, const std::string& cause);
    marfin::Section InSection() const { return section_; }

private:
    marfin::Section section_;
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
