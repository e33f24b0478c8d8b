// Reading the system name (section 3).
#include "bbs/system_record.h"

#include <cerrno>

#include "common/error.h"
#include "common/fixed_field.h"
#include "common/record_file.h"
#include "platform/dos_name.h"
#include "platform/file.h"

namespace marfin::bbs {

// Gets the system name from the first 256 bytes of SYSDAT1.DAT. ReadSystemRecord gathers the
// bytes, RecordAt hands on record 1, and DecodeSystemName takes the text before the first NUL of
// its name field or throws.
std::string DecodeSystemName(std::string_view record, std::string_view path) {
    auto name = FieldText(record.substr(0, kSystemNameField));
    if (!name) {
        throw Error(Cause("system record file", path,
                          "the system name field (bytes 0 to 40) holds no NUL byte"));
    }
    return std::string(*name);
}

std::string ReadSystemRecord(const std::string& system_directory) {
    std::string path = platform::ResolveDosName(system_directory + "SYSDAT1.DAT");
    std::string record;
    try {
        platform::File file =
            platform::File::Open(path, platform::OpenMode::Read, "system record file");
        char block[kSystemRecordLength];
        // Read may return fewer bytes than asked for; asking only for the remainder keeps block
        // from overflowing.
        while (record.size() < kSystemRecordLength) {
            std::size_t n = file.Read(block, kSystemRecordLength - record.size());
            if (n == 0) break;
            record.append(block, n);
        }
    } catch (const Error& e) {
        throw Error(e.what() +
                    RunParameterNote(2, "system data directory", system_directory, true));
    }
    // Decoded outside the try, so a missing NUL is not blamed on the directory parameter.
    return DecodeSystemName(RecordAt(record, 1, kSystemRecordLength), path);
}

}  // namespace marfin::bbs
