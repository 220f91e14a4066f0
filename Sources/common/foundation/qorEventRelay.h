// Events of work that runs on a thread of its own, delivered on the host's thread: a handler
// wrapped by Relayed() queues the call instead of making it, and the host's thread runs the
// queued calls in the order they were raised. While a relay is bound to a thread
// (TThreadRelayScope), ShowMessage on that thread is queued as well, so that no window is
// touched from the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qor {

class TEventRelay {
public:
    TEventRelay() = default;
    TEventRelay(const TEventRelay&) = delete;
    TEventRelay& operator=(const TEventRelay&) = delete;

    // Queues a call (any thread).
    void Post(std::function<void()> aCall);
    // The worker's last word: no call follows.
    void Close();

    // A handler that queues a call of aHandler with copies of the arguments; empty stays empty.
    template <typename... A>
    std::function<void(A...)> Relayed(const std::function<void(A...)>& aHandler) {
        if (!aHandler) return {};
        return [this, aHandler](A... aArgs) { Post([aHandler, aArgs...] { aHandler(aArgs...); }); };
    }

    // On the host's thread: runs the calls queued so far, in order; when none is queued and the
    // relay is open, first waits up to aWait for one. False once the relay is closed and every
    // call has run.
    bool Deliver(std::chrono::milliseconds aWait);
    // Drops every queued call and every call queued from now on.
    void Discard();

private:
    std::mutex fLock;
    std::condition_variable fPosted;
    std::deque<std::function<void()>> fCalls;
    bool fClosed = false;
    bool fDiscarding = false;
};

// While it lives, ShowMessage on the constructing thread posts the text to the relay, where the
// host's thread shows it.
class TThreadRelayScope {
public:
    explicit TThreadRelayScope(TEventRelay& aRelay);
    ~TThreadRelayScope();
    TThreadRelayScope(const TThreadRelayScope&) = delete;
    TThreadRelayScope& operator=(const TThreadRelayScope&) = delete;

private:
    TEventRelay* fPrevious;
};

// The relay bound to the calling thread, or nullptr.
TEventRelay* ThreadRelay();

}  // namespace qor
