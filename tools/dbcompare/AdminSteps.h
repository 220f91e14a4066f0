// What the administrator's options ask of one dbcompare run, on the engine components of the
// run: the selection of what is compared, the data-loss list of the script and its plan.
#pragma once

#include "AdminOptions.h"
#include "DataLossGate.h"
#include "PlanReport.h"
#include "UpdateEngine.h"

#include <string>
#include <vector>

namespace dbcompare {

// The name patterns on the comparer's extractors, of a database or of a script (an object left
// out is absent on both sides, so the script never touches it), and the kinds on the comparer.
void ApplySelection(velmora::TEngineComponents& aEngine, const TAdminOptions& aOptions);

// The statements of the executor's list that would lose stored data of aTarget; without one (a
// script TARGET) no rows are counted.
std::vector<TDataLoss> ScriptDataLoss(velmora::TEngineComponents& aEngine, const qor::TIBDatabase* aTarget);

// The plan of the compared script.
std::vector<TPlanEntry> ScriptPlan(velmora::TEngineComponents& aEngine);

// The warnings of the last comparison.
std::vector<std::string> ScriptWarnings(const velmora::TEngineComponents& aEngine);

}  // namespace dbcompare
