// SYSDAT1.DAT, the BBS's system record file: 256-byte records, of which only the system
// name field of record 1 (bytes 0 to 40, NUL-ended) is read. The file is never written.
#pragma once

#include <string>
#include <string_view>

namespace marfin::bbs {

constexpr std::size_t kSystemRecordLength = 256;
constexpr std::size_t kSystemNameField = 41;

// The system name from record 1 (zero-filled where the file is short); throws Error when
// the field holds no NUL byte.
std::string DecodeSystemName(std::string_view record, std::string_view path);

// Reads the system name from the system data directory's SYSDAT1.DAT.
std::string ReadSystemRecord(const std::string& system_directory);

}  // namespace marfin::bbs
