// Record access on a file image held in memory.
#include "common/record_file.h"

namespace marfin {

std::string RecordAt(std::string_view image, std::size_t n, std::size_t record_length) {
    std::string record(record_length, '\0');
    std::size_t start = (n - 1) * record_length;
    if (start < image.size()) {
        std::string_view present = image.substr(start, record_length);
        record.replace(0, present.size(), present);
    }
    return record;
}

}  // namespace marfin
