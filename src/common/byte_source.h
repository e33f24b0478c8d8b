// Where a text reader gets its bytes from: an open file, or bytes already in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marfin {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes; 0 at the physical end. Failures throw Error.
    virtual std::size_t Read(char* into, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(char* into, std::size_t size) override;

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

}  // namespace marfin
