// Bytes in memory as a source for the text reader.
#include "common/byte_source.h"

#include <algorithm>
#include <cstring>

namespace marfin {

std::size_t MemorySource::Read(char* into, std::size_t size) {
    std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(into, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

}  // namespace marfin
