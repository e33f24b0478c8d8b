// XXH3-128 over the log's bytes, compiled in from xxHash's header: no library is loaded.
#include "run/log_digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace marfin::run {

struct LogDigest::State {
    XXH3_state_t xxh3;
};

LogDigest::LogDigest() : state_(std::make_unique<State>()) { XXH3_128bits_reset(&state_->xxh3); }

LogDigest::~LogDigest() = default;

void LogDigest::See(std::string_view block) {
    XXH3_128bits_update(&state_->xxh3, block.data(), block.size());
    size_ += block.size();
}

history::LogHash LogDigest::Hash() const {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state_->xxh3));
    history::LogHash hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = canonical.digest[i];
    return hash;
}

}  // namespace marfin::run
