// Record files: fixed-length records numbered from 1. Record n of a file with L-byte
// records begins at byte (n - 1) * L; the record count is the length divided by L, the
// remainder dropped; bytes past the end of the file read as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marfin {

inline std::size_t RecordCount(std::uint64_t file_length, std::size_t record_length) {
    return static_cast<std::size_t>(file_length / record_length);
}

// Record n (from 1) of a file image, zero-filled where the file ends early.
std::string RecordAt(std::string_view image, std::size_t n, std::size_t record_length);

}  // namespace marfin
