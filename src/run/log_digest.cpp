// XXH3-128 over the log's bytes, and over its detail lines', compiled in from xxHash's
// header: no library is loaded. Every block goes through both hashes, each the header's
// AVX2 build where the processor has it (a large board's log is tens of megabytes).
#include "run/log_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef MARFIN_XXH3_AVX2
#include "run/log_hash_avx2.h"
#endif

namespace marfin::run {

namespace {

void Update(XXH3_state_t& state, std::string_view bytes) {
#ifdef MARFIN_XXH3_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        Xxh3UpdateAvx2(&state, bytes.data(), bytes.size());
        return;
    }
#endif
    XXH3_128bits_update(&state, bytes.data(), bytes.size());
}

history::LogHash HashOf(const XXH3_state_t& state) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    history::LogHash hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = canonical.digest[i];
    return hash;
}

}  // namespace

struct LogDigest::State {
    XXH3_state_t whole, details;
};

LogDigest::LogDigest() : state_(std::make_unique<State>()) {
    XXH3_128bits_reset(&state_->whole);
    XXH3_128bits_reset(&state_->details);
}

LogDigest::~LogDigest() = default;

void LogDigest::See(std::string_view block) {
    Update(state_->whole, block);
    size_ += block.size();
    if (in_details_) {
        SeeDetails(block);
    } else {
        last_block_ = block;
    }
}

void LogDigest::HeaderEndsAt(std::uint64_t offset) {
    std::uint64_t block_start = size_ - last_block_.size();
    in_details_ = true;
    line_feed_pending_ = true;
    if (offset >= block_start && offset <= size_) {
        SeeDetails(last_block_.substr(static_cast<std::size_t>(offset - block_start)));
    }
    last_block_ = {};
}

void LogDigest::SeeDetails(std::string_view bytes) {
    if (line_feed_pending_ && !bytes.empty()) {
        line_feed_pending_ = false;
        if (bytes.front() == '\n') bytes.remove_prefix(1);
    }
    Update(state_->details, bytes);
    detail_size_ += bytes.size();
}

history::LogHash LogDigest::Hash() const { return HashOf(state_->whole); }
history::LogHash LogDigest::DetailHash() const { return HashOf(state_->details); }

}  // namespace marfin::run
