#include "UpdateEngine.h"

#include "DataModule.h"

#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorIBSQLExec.h"


#include <stdexcept>

namespace velmora {

namespace {

// The compare options with which the executor and the comparer run.
void SetToolCompareOptions(qor::TIBCompareOptions& aOptions) {
    aOptions.DbCharsetCompare = true;
    aOptions.FldCharsetCompare = true;
    aOptions.ModifySystemTables = true;
    aOptions.GenerateCOMMIT = true;
    aOptions.AllowDataTypeConversion = true;
    aOptions.UpdateDescriptionMode = qor::udComment;
}

// The structures keep descriptions in the system tables' mode.
void SetStructureOptions(qor::TDBStructure& aStructure) {
    qor::TIBServerOptions* options = aStructure.IBServerOptions();
    options->SQLServerVersion = qor::st_Firebird_30;
    SetToolCompareOptions(options->IBCompareOptions);
    options->IBCompareOptions.UpdateDescriptionMode = qor::udSysTables;
}

[[noreturn]] void Missing(const char* aWhat) {
    throw std::runtime_error(std::string(aWhat) + " is not part of this build.");
}

// The engine components of the update window, wired once at creation.
class TEngineComponents : public TUpdateEngine {
public:
    TEngineComponents(TDM& aDM, const TUpdateEngineEvents& aEvents) {
        QORConnectionIBX_SOURCE.Name = "QORConnectionIBX_SOURCE";
        QORConnectionIBX_TARGET.Name = "QORConnectionIBX_TARGET";
        QORConnectionIBX_SOURCE.SetDatabase(&aDM.IBD_SOURCE);
        QORConnectionIBX_TARGET.SetDatabase(&aDM.IBD_TARGET);

        DBStructure_SOURCE.Name = "DBStructure_SOURCE";
        DBStructure_TARGET.Name = "DBStructure_TARGET";
        SetStructureOptions(DBStructure_SOURCE);
        SetStructureOptions(DBStructure_TARGET);

        aIBSQLExec.Name = "aIBSQLExec";
        aIBSQLExec.SetQORConnection(&QORConnectionIBX_TARGET);
        aIBSQLExec.IBServerOptions.SQLServerVersion = qor::st_Firebird_30;
        SetToolCompareOptions(aIBSQLExec.IBServerOptions.IBCompareOptions);
        aIBSQLExec.OnProgressUpdate = aEvents.ProgressUpdate;
        aIBSQLExec.OnErrorMessage = aEvents.LogNextLine;
        aIBSQLExec.OnLogNextLine = aEvents.LogNextLine;
    }

    // Until the extractor and the comparer are part of the engine.
    bool ExtractAndCompareDatabases() override { Missing("The comparer"); }

    std::vector<std::string> GetScript() override {
        std::vector<std::string> lines;
        aIBSQLExec.GetScript(lines, true);
        return lines;
    }

    bool ExecuteScript() override { return aIBSQLExec.ExecuteScript(); }

    void ClearStatements() override { aIBSQLExec.Clear(); }

    // Until the data comparer is part of the engine.
    bool CompareData(const std::string&) override { Missing("The data comparer"); }

    // Declared in the order they must be destroyed last: what refers to a component is destroyed
    // before it (removal notification clears references either way).
    qor::TQORConnectionIBX QORConnectionIBX_SOURCE;
    qor::TQORConnectionIBX QORConnectionIBX_TARGET;
    qor::TDBStructure DBStructure_SOURCE;
    qor::TDBStructure DBStructure_TARGET;
    qor::TIBSQLExec aIBSQLExec;
};

}  // namespace

std::unique_ptr<TUpdateEngine> NewUpdateEngine(TDM& aDM, const TUpdateEngineEvents& aEvents) {
    return std::make_unique<TEngineComponents>(aDM, aEvents);
}

}  // namespace velmora
