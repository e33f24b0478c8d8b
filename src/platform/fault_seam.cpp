// The test build's fault hook: one per process, asked before every file operation.
#include "platform/fault_seam.h"

namespace marfin::platform {

namespace {

FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

int InjectedFault(FileOp op, std::string_view path) { return Hook() ? Hook()(op, path) : 0; }

}  // namespace marfin::platform
