/*
 * Passes one workspace from call to call through a mutex-guarded slot: taking empties the slot, so
 * an overlapping call finds nothing there and makes its own.
 */
#include "commands/workspace_store.h"

#include <mutex>
#include <new>
#include <utility>

namespace emd::detail {
namespace {

struct Kept {
    std::mutex lock;
    std::unique_ptr<Workspace> workspace;
    Ending ending = Ending::stopping_test;
};

Kept &kept() noexcept {
    static Kept k;
    return k;
}

}  // namespace

std::unique_ptr<Workspace> take_workspace(int n, MeanKind kind, Ending ending) noexcept {
    std::unique_ptr<Workspace> taken;
    Ending made_for = ending;
    {
        Kept &k = kept();
        std::lock_guard<std::mutex> hold(k.lock);
        taken = std::move(k.workspace);
        made_for = k.ending;
    }
    // The ending is compared from the slot's record, size and kind from the workspace itself; one
    // kept for n = 1000 is freed when 2000 is asked.
    if (taken && taken->n() == n && taken->kind() == kind && made_for == ending) return taken;
    if (taken) {
        // Made for another call: what it holds would only add to this one's memory.
        taken.reset();
        give_back_freed_memory();
    }
    taken.reset(new (std::nothrow) Workspace);
    return taken;
}

void keep_workspace(std::unique_ptr<Workspace> w, Ending ending) noexcept {
    if (!w) return;
    // Done before w enters the slot, while no other call can take it and start writing to its
    // pages.
    w->lend_pages();
    std::unique_ptr<Workspace> older;
    {
        Kept &k = kept();
        std::lock_guard<std::mutex> hold(k.lock);
        older = std::move(k.workspace);
        k.workspace = std::move(w);
        k.ending = ending;
    }
    // Freed outside the lock.
    older.reset();
}

}  // namespace emd::detail
