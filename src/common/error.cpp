// The error type and the section it carries.
#include "common/error.h"

#include <cstdio>
#include <cstring>

#include "common/utf8.h"

namespace marfin {

// Builds failure messages and the exception that carries them. An Error keeps a section beside its
// text, asking CurrentSection() when the caller gives none. Cause joins action, quoted value and
// reason, while RunParameterNote and LineEndHint return pieces to append to a cause. Quoted values
// go through Printable; the other pieces are put in as given.
Error::Error(const std::string& cause) : Error(CurrentSection(), cause) {}
Error::Error(marfin::Section section, const std::string& cause)
    : std::runtime_error(cause), section_(section) {}

namespace {

// Characters a terminal acts on or shows as nothing: C1 controls, the soft hyphen, the
// zero-width and direction marks, the invisible operators and the byte order mark.
bool Invisible(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0xAD || code == 0x61C || code == 0x180E ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF ||
           (code >= 0xFFF9 && code <= 0xFFFB);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        // Four characters such as \x1B and the ending NUL fill the five bytes exactly.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // A backslash is kept as it is, so the output serves for reading and cannot be turned back
        // into the original bytes.
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t code = 0;
        // Control bytes and DEL skip the decoder; their length of 0 sends them to the escape
        // below.
        std::size_t length = c >= 0x80 ? Utf8CharacterLength(text.substr(i), code) : 0;
        if (length != 0 && !Invisible(code)) {
            out.append(text.substr(i, length));
        } else {
            // An invisible character is escaped whole, U+FEFF giving \xEF\xBB\xBF, but a malformed
            // sequence one byte at a time.
            AppendEscaped(out, text.substr(i, length == 0 ? 1 : length));
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string RunParameterNote(int line, std::string_view what, std::string_view value,
                             bool is_directory) {
    std::string note = " (line " + std::to_string(line) + " of the run parameters";
    // Tested first, because a mark at the front spoils the name whatever its ending.
    if (value.substr(0, 3) == "\xEF\xBB\xBF") {
        return note + " begins with a UTF-8 byte order mark, the bytes EF BB BF that some " +
               "Windows editors put first: save the file without it)";
    }
    // An empty value counts as separated, since nothing of it can run into the file name.
    bool separated = value.empty() || value.back() == '/' || value.back() == '\\';
    if (is_directory && !separated) {
        return note + ", '" + Printable(value) +
               "', does not end in a separator, so it became part of the file name)";
    }
    return note + " names the " + std::string(what) + " '" + Printable(value) + "')";
}

std::string LineEndHint(std::string_view text_read) {
    // DosTextReader drops the LF of a CR LF, so one still in the text did not follow a line's CR.
    if (text_read.find('\n') == std::string_view::npos) return {};
    return "; its lines end in LF alone, so it reads as one line: save it with CR LF line ends "
           "(unix2dos, or :set ff=dos in vim)";
}

std::string Cause(std::string_view action, std::string_view value, std::string_view reason) {
    std::string out(action);
    out += " '";
    out += Printable(value);
    out += "': ";
    out += reason;
    return out;
}

std::string SystemCause(std::string_view action, std::string_view value, int errno_value) {
    return Cause(action, value, std::strerror(errno_value));
}

}  // namespace marfin
