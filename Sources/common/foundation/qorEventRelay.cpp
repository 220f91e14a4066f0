/*
 * Queues calls on a mutex-guarded deque that worker threads fill through Post and the host thread
 * empties through Deliver. Close and Discard set flags that end the delivery loop or drop calls. A
 * thread-local pointer records which relay the current thread is bound to.
 */
#include "qorEventRelay.h"

#include <utility>

namespace qor {

namespace {
// One pointer per thread, so binding a relay on a worker leaves other threads unbound.
thread_local TEventRelay* tRelay = nullptr;
}  // namespace

void TEventRelay::Post(std::function<void()> aCall) {
    {
        const std::lock_guard lock(fLock);
        if (fDiscarding) return;
        fCalls.push_back(std::move(aCall));
    }
    fPosted.notify_one();
}

void TEventRelay::Close() {
    {
        const std::lock_guard lock(fLock);
        fClosed = true;
    }
    fPosted.notify_one();
}

bool TEventRelay::Deliver(std::chrono::milliseconds aWait) {
    std::deque<std::function<void()>> calls;
    {
        std::unique_lock lock(fLock);
        if (fCalls.empty() && !fClosed) fPosted.wait_for(lock, aWait, [this] { return !fCalls.empty() || fClosed; });
        // The whole batch is taken at once, so calls posted while these run wait for the next
        // Deliver.
        calls.swap(fCalls);
    }
    // Outside the lock: a handler may run the host's event loop for a while.
    for (auto& call : calls) call();
    const std::lock_guard lock(fLock);
    return !fClosed || !fCalls.empty();
}

void TEventRelay::Discard() {
    const std::lock_guard lock(fLock);
    fDiscarding = true;
    fCalls.clear();
}

// Keeping the previous binding lets nested scopes restore it in reverse order.
TThreadRelayScope::TThreadRelayScope(TEventRelay& aRelay) : fPrevious(tRelay) { tRelay = &aRelay; }

TThreadRelayScope::~TThreadRelayScope() { tRelay = fPrevious; }

TEventRelay* ThreadRelay() { return tRelay; }

}  // namespace qor
