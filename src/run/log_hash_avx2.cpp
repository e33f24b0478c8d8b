// xxHash's header compiled with AVX2 (this file alone is built with -mavx2), so that its
// XXH3 takes its AVX2 path; nothing else is in this file, so that no code built for AVX2
// can be taken by the linker for the rest of the program.
#include "run/log_hash_avx2.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace marfin::run {

void Xxh3UpdateAvx2(void* state, const void* bytes, std::size_t size) {
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

}  // namespace marfin::run
