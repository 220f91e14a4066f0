// The update tool's engine: the engine's components (qorEngineComponents.h) on the data module's
// attachments.
#pragma once

#include "qorEngineComponents.h"

#include <memory>

namespace velmora {

class TDM;

// The engine components wired to the data module's master and target attachments and to the
// window's handlers.
std::unique_ptr<qor::TUpdateEngine> NewUpdateEngine(TDM& aDM, const qor::TUpdateEngineEvents& aEvents);

}  // namespace velmora
