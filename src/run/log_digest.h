// The import log's size and 128-bit content hash (xxHash's XXH3), taken from the blocks the
// import reads, so that the mail history knows an import it has recorded already; and the
// same of its detail lines alone (the bytes after its six header lines), which tell an
// import written again under another header.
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
    // The header lines end at offset, which lies in the last block seen (still in place).
    void HeaderEndsAt(std::uint64_t offset);

    std::uint64_t Size() const { return size_; }
    history::LogHash Hash() const;
    std::uint64_t DetailSize() const { return detail_size_; }
    history::LogHash DetailHash() const;

private:
    void SeeDetails(std::string_view bytes);

    struct State;
    std::unique_ptr<State> state_;
    std::uint64_t size_ = 0;
    std::string_view last_block_;  // until the header's end is known
    bool in_details_ = false;
    bool line_feed_pending_ = false;  // one right after the header's last CR is the header's
    std::uint64_t detail_size_ = 0;
};

}  // namespace marfin::run
