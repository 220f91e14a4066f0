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

// The name patterns and the kinds on the comparer: both sides are read whole, and what lies
// outside the selection is context the script never touches.
void ApplySelection(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions);

// One line per object that a selected object of MASTER needs, TARGET lacks and the selection
// leaves out: "table CUSTOMERS needs domain D_NEW, which TARGET lacks and the selection leaves
// out (add it with --include D_NEW)". The script cannot run while there is any.
std::vector<std::string> MissingContextLines(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions);

// The plan of the compared script.
std::vector<TPlanEntry> ScriptPlan(qor::TEngineComponents& aEngine);

}  // namespace dbcompare
