// Master and target read at the same time: the target on the caller's thread, the master on a
// thread of its own, each extractor through its own attachment.
#pragma once

#include <functional>

namespace qor {

class TCustomExtract;

// Runs aTarget's extraction on the caller's thread while aMaster's runs on a worker. The caller
// hears the target's events as they are raised and then the master's, in the order they were
// raised (queued until the target is done): the events and their order are those of the two runs
// one after the other, whatever the timing. While it waits for the master the caller gives the
// host its turn (the master's OnProcessMessages). aTargetDone runs on the caller's thread when
// the target is read and says whether the master's run counts; when it does not, the master's
// events are dropped. In every case the master's run has ended, and its extractor has its own
// handlers back, when this returns; an exception of the master's run is raised here.
void ExtractSideBySide(TCustomExtract& aTarget, TCustomExtract& aMaster, const std::function<bool()>& aTargetDone);

}  // namespace qor
