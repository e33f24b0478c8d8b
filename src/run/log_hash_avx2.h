// XXH3-128's update as built for processors with AVX2: the same hash as the build for any
// x86-64 processor, in about a third of the time on an import log of megabytes.
#pragma once

#include <cstddef>

namespace marfin::run {

// Adds size bytes to an XXH3 state (an XXH3_state_t): only on a processor with AVX2.
void Xxh3UpdateAvx2(void* state, const void* bytes, std::size_t size);

}  // namespace marfin::run
