#include "qorQueryRecording.h"

namespace qor {

std::shared_ptr<const TQORRecordedAttach> TQORQueryRecording::Attach(const TAttachRead& aAttach) {
    std::lock_guard<std::mutex> attaching(fAttachLock);
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fAttach) return fAttach;
        ++fServerReads;
    }
    std::shared_ptr<const TQORRecordedAttach> attach = aAttach();
    std::lock_guard<std::mutex> lock(fLock);
    fAttach = attach;
    return attach;
}

std::shared_ptr<const TQORRecordedRows> TQORQueryRecording::Rows(const std::string& aKey, const TRowsRead& aRead) {
    for (;;) {
        std::unique_lock<std::mutex> lock(fLock);
        if (const auto kept = fRows.find(aKey); kept != fRows.end()) {
            const TAnswer answer = kept->second;
            lock.unlock();
            // nullptr: the caller that asked could not keep its rows; ask again.
            if (std::shared_ptr<const TQORRecordedRows> rows = answer.get()) return rows;
            continue;
        }
        std::promise<std::shared_ptr<const TQORRecordedRows>> promise;
        fRows.emplace(aKey, promise.get_future().share());
        ++fServerReads;
        lock.unlock();
        std::shared_ptr<const TQORRecordedRows> rows;
        try {
            rows = aRead();
        } catch (...) {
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
