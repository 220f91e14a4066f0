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

std::vector<qor::TDataLoss> ScriptDataLoss(qor::TEngineComponents& aEngine, const qor::TIBDatabase* aTarget) {
    return qor::FindDataLoss(aEngine.aIBSQLExec, aEngine.aDBComparer.WrnScript(),
                        [aTarget](const std::string& aTable) -> std::optional<long long> {
                            if (!aTarget) return std::nullopt;
                            try {
                                return qor::CountRows(*aTarget, aTable);
                            } catch (const std::exception&) {
                                return std::nullopt;
                            }
                        },
                        [target = aEngine.aDBComparer.TObjs()](const std::string& aTable, const std::string& aColumn) {
                            const qor::TFldData* column = target ? target->GetTableField(aTable, aColumn) : nullptr;
                            return !column || !column->Computed();
                        },
                        [master = aEngine.aDBComparer.MObjs(), target = aEngine.aDBComparer.TObjs()](
                            const std::string& aTable, const std::string& aColumn) {
                            qor::TFldData* to = master ? master->GetTableField(aTable, aColumn) : nullptr;
                            qor::TFldData* from = target ? target->GetTableField(aTable, aColumn) : nullptr;
                            // The engine's own rating, by which it alters a type in place.
                            return to && from && !to->Computed() && !from->Computed() && qor::CompareDataTypes(to, from) >= 0;
                        });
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

std::vector<std::string> ScriptWarnings(const qor::TEngineComponents& aEngine) {
    std::vector<std::string> warnings;
    for (const qor::TWrnLine& warning : aEngine.aDBComparer.WrnScript()) warnings.push_back(warning.Text);
    return warnings;
}

}  // namespace dbcompare
