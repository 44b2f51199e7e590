// An engine call's workspace and rows, owned by a command so that every
// path out of it, refusals and faults included, releases them.
#pragma once

#include "emd.h"

namespace emd::detail {

struct EngineHeld {
    emd_workspace *workspace = nullptr;
    emd_result result{};
    EngineHeld() noexcept = default;
    EngineHeld(const EngineHeld &) = delete;
    EngineHeld &operator=(const EngineHeld &) = delete;
    ~EngineHeld() {
        emd_result_free(&result);
        emd_workspace_free(workspace);
    }
};

}  // namespace emd::detail
