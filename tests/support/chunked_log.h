// An import log given a few bytes at a time, as blocks the text reader gets from a file,
// that may fail at one of its reads.
#pragma once

#include <algorithm>
#include <string>

#include "common/byte_source.h"
#include "common/error.h"

namespace marfin::test {

class ChunkedLog : public ByteSource {
public:
    // per_read bytes at each read; the read numbered failing_read (from 1) fails, none
    // when it is 0.
    ChunkedLog(std::string bytes, std::size_t per_read, int failing_read = 0)
        : bytes_(std::move(bytes)), per_read_(per_read), failing_read_(failing_read) {}
    std::size_t Read(char* into, std::size_t size) override {
        if (++reads_ == failing_read_)
            throw Error("cannot read import log 'x': Input/output error");
        std::size_t n = bytes_.copy(into, std::min(size, per_read_), at_);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t per_read_, at_ = 0;
    int reads_ = 0, failing_read_;
};

}  // namespace marfin::test
