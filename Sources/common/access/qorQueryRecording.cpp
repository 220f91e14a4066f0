/*
 * Serves kept database answers to connections on several threads, asking the server only when
 * nothing is kept. Rows puts a shared future in the map before asking, so other callers of the
 * same key wait on it instead of the server, and fChanged wakes callers waiting to read.
 */
#include "qorQueryRecording.h"

namespace qor {

std::shared_ptr<const TQORRecordedAttach> TQORQueryRecording::Attach(const void* aAsker, const TAttachRead& aAttach) {
    // Attaches run one at a time, while fLock is free around aAttach so other calls are not held
    // during the server round trip.
    std::lock_guard<std::mutex> attaching(fAttachLock);
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fAttach) return fAttach;
        ++fServerReads;
    }
    std::shared_ptr<const TQORRecordedAttach> attach = aAttach();
    std::lock_guard<std::mutex> lock(fLock);
    fAttach = attach;
    if (attach && !fReader) fReader = aAsker;
    return attach;
}

void TQORQueryRecording::Release(const void* aAsker) {
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Only the reader lets go; a release by any other caller does nothing.
        if (fReader != aAsker) return;
        fReader = nullptr;
    }
    fChanged.notify_all();
}

std::shared_ptr<const TQORRecordedRows> TQORQueryRecording::Rows(const void* aAsker, const std::string& aKey,
                                                                 const TRowsRead& aRead) {
    for (;;) {
        std::unique_lock<std::mutex> lock(fLock);
        fChanged.wait(lock, [&] { return fReader == nullptr || fReader == aAsker || fRows.find(aKey) != fRows.end(); });
        if (const auto kept = fRows.find(aKey); kept != fRows.end()) {
            const TAnswer answer = kept->second;
            // Unlocked before get() so the reader can take fLock to erase the entry and settle the
            // answer.
            lock.unlock();
            // nullptr: the caller that asked could not keep its rows; ask again.
            if (std::shared_ptr<const TQORRecordedRows> rows = answer.get()) return rows;
            continue;
        }
        // The caller becomes the reader and stays so after this read, until Release.
        fReader = aAsker;
        std::promise<std::shared_ptr<const TQORRecordedRows>> promise;
        fRows.emplace(aKey, promise.get_future().share());
        ++fServerReads;
        lock.unlock();
        // Wakes callers waiting for this key, so they now find the entry and wait on its future.
        fChanged.notify_all();
        std::shared_ptr<const TQORRecordedRows> rows;
        try {
            rows = aRead();
        } catch (...) {
            // The entry is erased first, so the next caller asks the server itself; waiters get
            // nullptr and loop to retry.
            lock.lock();
            fRows.erase(aKey);
            lock.unlock();
            promise.set_value(nullptr);
            throw;
        }
        const bool keep = rows && rows->Repeatable;
        if (!keep) {
            lock.lock();
            fRows.erase(aKey);
            lock.unlock();
        }
        promise.set_value(keep ? rows : nullptr);
        return rows;
    }
}

int TQORQueryRecording::ServerReads() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fServerReads;
}

}  // namespace qor
