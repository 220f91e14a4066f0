// The plan of an update: one entry per object the script acts on, read from the same statement
// list the script is rendered from, with what is done to it and why; as text lines or as JSON.
#pragma once

#include "qorDBComparer.h"
#include "qorDataLossGate.h"
#include "qorSQLExec.h"

#include <functional>
#include <string>
#include <vector>

namespace dbcompare {

struct TPlanEntry {
    std::string Kind;    // "table", "column", "view", ... "statement" for one without an object
    std::string Name;    // a column as TABLE.COLUMN
    std::string Action;  // "create", "alter", "re-create", "empty and restore", "empty", "drop"
    std::string What;    // the first line of its first statement
    std::string Why;
    int Statements = 0;
    std::vector<int> Indices;  // its statements' places in the statement list, in script order
};

// The word the plan and the messages name a kind of object by ("table", "primary key" ...).
std::string KindName(qor::TDbObject aKind);

// Whether the master has an object of this kind and name (a column as TABLE.COLUMN).
using TMasterHas = std::function<bool(const std::string& aKind, const std::string& aName)>;
// Whether the object of aKind and aName uses (depends on) the object of aUsedKind and aUsedName.
using TUses = std::function<bool(const std::string& aKind, const std::string& aName, const std::string& aUsedKind,
                                 const std::string& aUsedName)>;

// Every statement of the list that changes the database belongs to exactly one entry. An object
// taken apart and put back (or emptied, or dropped while MASTER has it) names as its reason the
// first object it uses that the script changes meanwhile, else "its definition changed". An
// object created that TARGET has (aTargetHas, the same question of TARGET) went with an object
// it uses that the script dropped before: that object is its reason.
std::vector<TPlanEntry> BuildPlan(const qor::TCustomSQLExec& aScript, const std::vector<qor::TWrnLine>& aWarnings,
                                  const TMasterHas& aMasterHas, const TUses& aUses, const TMasterHas& aTargetHas = {});

// "re-create view V_TOTALS: DROP VIEW V_TOTALS -- because column ORDERS.AMOUNT is altered"
std::string PlanText(const std::vector<TPlanEntry>& aPlan, const std::vector<std::string>& aWarnings,
                     const std::vector<qor::TDataLoss>& aLosses);
// aText as a JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& aText);

// The same as one JSON object (tools/dbcompare/plan.schema.json).
std::string PlanJson(const std::vector<TPlanEntry>& aPlan, const std::vector<std::string>& aWarnings,
                     const std::vector<qor::TDataLoss>& aLosses);

}  // namespace dbcompare
