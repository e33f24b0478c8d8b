// Byte strings as the BBS's files hold them: single bytes of code page 437, no locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marfin {

// File content and field text are held as std::string of raw bytes: every value 0-255
// may occur and nothing is decoded. These helpers read them as unsigned bytes.
inline unsigned char ByteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Little-endian 16-bit field at offset.
inline std::uint16_t Uint16At(std::string_view s, std::size_t offset) {
    return static_cast<std::uint16_t>(ByteAt(s, offset) | (ByteAt(s, offset + 1) << 8));
}

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiUpper(std::string_view s);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace marfin
