// The section number in force and the error type that carries it.
#include "common/error.h"

#include <cstdio>
#include <cstring>

namespace marfin {

Error::Error(const std::string& cause) : Error(CurrentSection(), cause) {}
Error::Error(int section, const std::string& cause)
    : std::runtime_error(cause), section_(section) {}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string RunParameterNote(int line, std::string_view what, std::string_view value,
                             bool is_directory) {
    std::string note = " (line " + std::to_string(line) + " of the run parameters";
    bool separated = value.empty() || value.back() == '/' || value.back() == '\\';
    if (is_directory && !separated) {
        return note + ", '" + Printable(value) +
               "', does not end in a separator, so it became part of the file name)";
    }
    return note + " names the " + std::string(what) + " '" + Printable(value) + "')";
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
