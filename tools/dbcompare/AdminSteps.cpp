#include "AdminSteps.h"

#include "qorComp_Fld.h"
#include "qorFieldConversion.h"

#include <exception>

namespace dbcompare {

void ApplySelection(qor::TEngineComponents& aEngine, const TAdminOptions& aOptions) {
    for (qor::TCustomExtract* extractor : {aEngine.aDBComparer.ExtractorMaster(), aEngine.aDBComparer.ExtractorTarget()}) {
        if (!extractor) continue;
        extractor->SetIncludeObjsNames(aOptions.Include);
        extractor->SetExcludeObjsNames(aOptions.Exclude);
    }
    if (aOptions.Kinds) aEngine.aDBComparer.CompareObjects = *aOptions.Kinds;
}

std::vector<TPlanEntry> ScriptPlan(qor::TEngineComponents& aEngine) {
    const qor::TObjs* master = aEngine.aDBComparer.MObjs();
    const auto masterHas = [master](const std::string& aKind, const std::string& aName) -> bool {
        if (!master) return false;
        if (aKind == "column") {
            const std::size_t dot = aName.find('.');
            return dot != std::string::npos && master->GetTableField(aName.substr(0, dot), aName.substr(dot + 1));
        }
        if (aKind == "table") return master->GetTable(aName);
        if (aKind == "view") return master->GetView(aName);
        if (aKind == "procedure") return master->GetProcedure(aName);
        if (aKind == "trigger") return master->GetTrigger(aName);
        if (aKind == "domain") return master->GetDomain(aName);
        if (aKind == "generator") return master->GetGenerator(aName);
        if (aKind == "exception") return master->GetException(aName);
        if (aKind == "index") return master->GetIndex(aName);
        if (aKind == "function") return master->GetFunction(aName) || master->GetProcedure(aName);
        if (aKind == "package") return master->GetPackage(aName);
        if (aKind == "collation") return master->GetCollation(aName);
        if (aKind == "role") return master->GetRole(aName);
        return master->GetConstraint(aName);
    };
    return BuildPlan(aEngine.aIBSQLExec, aEngine.aDBComparer.WrnScript(), masterHas);
}

}  // namespace dbcompare
