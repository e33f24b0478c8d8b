// DOS name lookup for the names a sysop supplies (the command-line name, the run
// parameters and the names joined from them). A backslash separates directories like a
// slash, and each component is matched without regard to ASCII letter case, an exact
// match first. A component with no match is kept as written, so a file to be created gets
// its name as written in the resolved directory.
#pragma once

#include <string>
#include <string_view>

namespace marfin::platform {

std::string ResolveDosName(std::string_view name);

}  // namespace marfin::platform
