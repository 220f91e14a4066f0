// What the administrator's options ask of one dbcompare run, on the engine components of the
// run: the selection of what is compared, the data-loss list of the script and its plan.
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

// The statements of the executor's list that would lose stored data of aTarget; without one (a
// script TARGET) no rows are counted.
std::vector<qor::TDataLoss> ScriptDataLoss(qor::TEngineComponents& aEngine, const qor::TIBDatabase* aTarget);

// The plan of the compared script.
std::vector<TPlanEntry> ScriptPlan(qor::TEngineComponents& aEngine);

// The warnings of the last comparison.
std::vector<std::string> ScriptWarnings(const qor::TEngineComponents& aEngine);

}  // namespace dbcompare
