// What the administrator's options ask of one dbcompare run, on the engine components of the
// run: the selection of what is compared and the plan of the script (its data-loss list is the
// engine's, qorDataLossGate).
#pragma once

#include "AdminOptions.h"
#include "PlanReport.h"

#include "qorDataLossGate.h"
#include "qorEngineComponents.h"

#include <string>
#include <vector>

namespace dbcompare {

// The name patterns on the comparer's extractors, of a database or of a script (an object left
// out is absent on both sides, so the script never touches it), and the kinds on the comparer.
void ApplySelection(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions);

// The plan of the compared script.
std::vector<TPlanEntry> ScriptPlan(qor::TEngineComponents& aEngine);

}  // namespace dbcompare
