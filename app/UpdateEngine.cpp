/*
 * Builds engine components over the data module's master and target attachments, with the caller's
 * event handlers wired in.
 */
#include "UpdateEngine.h"

#include "DataModule.h"

namespace velmora {

std::unique_ptr<qor::TUpdateEngine> NewUpdateEngine(TDM& aDM, const qor::TUpdateEngineEvents& aEvents) {
    auto engine = std::make_unique<qor::TEngineComponents>(aDM.IBD_SOURCE, aDM.IBD_TARGET);
    engine->WireEvents(aEvents);
    return engine;
}

}  // namespace velmora
