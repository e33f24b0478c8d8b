// Shared pieces of the fuzz harnesses: the libFuzzer entry point each one defines, the
// splitting of one input into several files, and a private working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace marfin::fuzz {

// The input cut at each "\n--8<--\n" into at most `parts` pieces (missing ones empty).
std::vector<std::string> Split(std::string_view input, std::size_t parts);

// Makes and enters an empty working directory of this process's own, emptying it on
// every later call.
void FreshWorkingDirectory();

// Stops the process with a message when a property of the code under test fails.
void Check(bool ok, const char* what);

}  // namespace marfin::fuzz
