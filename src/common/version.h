// The program's version, from the project's version in the build: in full ("1.0.0") for
// --version and the package, and as "v" major.minor ("v1.0") where the console banner and
// the reports show it.
#pragma once

#include <string_view>

namespace marfin {

inline constexpr std::string_view kVersion = MARFIN_VERSION;
inline constexpr std::string_view kShortVersion = MARFIN_SHORT_VERSION;

}  // namespace marfin
