// The file layer's failure seam: in a test build (MARFIN_FAULT_SEAM) a test can make any one
// file operation fail with an errno value, or write half its bytes first; in any other build
// the file layer's question has the constant answer "no fault" and nothing of it is compiled.
#pragma once

#include <string_view>

#ifdef MARFIN_FAULT_SEAM
#include <functional>
#endif

namespace marfin::platform {

// The kinds of file operation. Link gives an unnamed file its name; Chown sets a file's
// owner, group and mode; Truncate cuts a file to a length (a file rewritten in place); List
// reads a directory; Probe looks at what a name is (stat, lstat, access); Reserve sets disk
// space aside for a file's bytes before they are written (fallocate).
enum class FileOp {
    Open,
    Read,
    Write,
    Sync,
    Rename,
    Remove,
    Link,
    Chown,
    Truncate,
    List,
    Probe,
    Reserve
};

// A fault that writes half of a write's bytes before it fails with the errno value it carries.
constexpr int kShortWrite = 1 << 16;

#ifdef MARFIN_FAULT_SEAM

// Called before each file operation with the path it concerns. A non-zero result is an errno
// value the operation then fails with, without being carried out; a write given
// kShortWrite | errno writes half its bytes first.
using FaultHook = std::function<int(FileOp, std::string_view path)>;
void SetFaultHook(FaultHook hook);

// The file layer's question before an operation: 0, or the fault the hook gives.
int InjectedFault(FileOp op, std::string_view path);

#else

constexpr int InjectedFault(FileOp, std::string_view) { return 0; }

#endif

}  // namespace marfin::platform
