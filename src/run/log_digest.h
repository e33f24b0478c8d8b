// The import log's size and 128-bit content hash (xxHash's XXH3), taken from the blocks the
// import reads, so that the mail history knows an import it has recorded already.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "history/run_record.h"

namespace marfin::run {

class LogDigest {
public:
    LogDigest();
    ~LogDigest();
    LogDigest(const LogDigest&) = delete;
    LogDigest& operator=(const LogDigest&) = delete;

    void See(std::string_view block);
    std::uint64_t Size() const { return size_; }
    history::LogHash Hash() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint64_t size_ = 0;
};

}  // namespace marfin::run
