#include "qorSideBySide.h"

#include "qorEventRelay.h"
#include "qorExtract.h"

#include <chrono>
#include <exception>
#include <thread>

namespace qor {

namespace {

// How long the caller waits for the master's next event before giving the host its turn.
constexpr std::chrono::milliseconds kHostTurn{30};

// The master's reading thread: ended (and its events dropped when not delivered) and the
// extractor's handlers put back on every way out of ExtractSideBySide.
class TMasterRun {
public:
    explicit TMasterRun(TCustomExtract& aMaster) : fMaster(aMaster) {
        fMaster.SetCancelled(false);
        fMaster.RelayEvents(&fRelay);
        fThread = std::thread([this] {
            {
                const TThreadRelayScope scope(fRelay);
                try {
                    fMaster.ExtractDatabase();
                } catch (...) {
                    fError = std::current_exception();
                }
            }
            fRelay.Close();
        });
    }
    ~TMasterRun() {
        if (fThread.joinable()) {
            fMaster.SetCancelled(true);
            fRelay.Discard();
            fThread.join();
        }
        fMaster.RelayEvents(nullptr);
        fMaster.SetCancelled(false);
    }
    TMasterRun(const TMasterRun&) = delete;
    TMasterRun& operator=(const TMasterRun&) = delete;

    // Delivers the master's events on this thread until its run has ended.
    void Deliver(const std::function<void()>& aHostTurn) {
        while (fRelay.Deliver(kHostTurn))
            if (aHostTurn) aHostTurn();
        End();
    }
    // Ends the run without delivering its events: what it would still read is not wanted, so it
    // is cancelled rather than waited for (a target that cannot be read is told at once).
    void Drop() {
        fMaster.SetCancelled(true);
        fRelay.Discard();
        End();
    }

private:
    void End() {
        fThread.join();
        fMaster.RelayEvents(nullptr);
        fMaster.SetCancelled(false);
        if (fError) std::rethrow_exception(fError);
    }

    TCustomExtract& fMaster;
    TEventRelay fRelay;
    std::exception_ptr fError;
    std::thread fThread;
};

}  // namespace

void ExtractSideBySide(TCustomExtract& aTarget, TCustomExtract& aMaster, const std::function<bool()>& aTargetDone) {
    const std::function<void()> hostTurn = aMaster.OnProcessMessages;
    TMasterRun master(aMaster);
    aTarget.ExtractDatabase();
    if (aTargetDone())
        master.Deliver(hostTurn);
    else
        master.Drop();
}

}  // namespace qor
