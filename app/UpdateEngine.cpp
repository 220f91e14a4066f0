#include "UpdateEngine.h"

#include "DataModule.h"

#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorIBSQLExec.h"
#include "qorProcessMessages.h"
#include "qorScriptCheck.h"
#include "qorTableDataComparer.h"

#include <filesystem>

namespace velmora {

void SetToolCompareOptions(qor::TIBCompareOptions& aOptions) {
    aOptions.DbCharsetCompare = true;
    aOptions.FldCharsetCompare = true;
    aOptions.ModifySystemTables = true;
    aOptions.GenerateCOMMIT = true;
    aOptions.AllowDataTypeConversion = true;
    aOptions.UpdateDescriptionMode = qor::udComment;
}

void SetToolStructureOptions(qor::TIBServerOptions& aOptions) {
    aOptions.SQLServerVersion = qor::st_Firebird_30;
    SetToolCompareOptions(aOptions.IBCompareOptions);
    aOptions.IBCompareOptions.UpdateDescriptionMode = qor::udSysTables;
}

namespace {

// The structures keep descriptions in the system tables' mode.
void SetStructureOptions(qor::TDBStructure& aStructure) { SetToolStructureOptions(*aStructure.IBServerOptions()); }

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

        WireExtractor(IBDBExtract_SOURCE, "IBDBExtract_SOURCE", QORConnectionIBX_SOURCE, DBStructure_SOURCE, aEvents);
        WireExtractor(IBDBExtract_TARGET, "IBDBExtract_TARGET", QORConnectionIBX_TARGET, DBStructure_TARGET, aEvents);

        aDBComparer.Name = "aDBComparer";
        aDBComparer.SetDBStructureMaster(&DBStructure_SOURCE);
        aDBComparer.SetExtractorMaster(&IBDBExtract_SOURCE);
        aDBComparer.SetDBStructureTarget(&DBStructure_TARGET);
        aDBComparer.SetExtractorTarget(&IBDBExtract_TARGET);
        aDBComparer.SetSQLExec(&aIBSQLExec);
        SetToolCompareOptions(aDBComparer.IBCompareOptions());
        aDBComparer.OnProgressUpdate = aEvents.ProgressUpdate;
        aDBComparer.OnErrorMessage = aEvents.LogNextLine;
        aDBComparer.OnLogNextLine = aEvents.LogNextLine;

        // No handlers: the data comparer's errors are modal messages (standard error in the
        // console runner), its log lines are only recorded.
        aTableDataComparer.Name = "aTableDataComparer";
        aTableDataComparer.SetQORConnectionMaster(&QORConnectionIBX_SOURCE);
        aTableDataComparer.SetQORConnectionTarget(&QORConnectionIBX_TARGET);
        aTableDataComparer.SetSQLExec(&aIBSQLExec);
        for (qor::TCmpTableOptions* side : {&aTableDataComparer.TableOptionsMaster(), &aTableDataComparer.TableOptionsTarget()}) {
            side->KeyFields = {"ID"};
            side->AllowSystemTables = true;
        }
    }

    bool ExtractAndCompareDatabases() override {
        DBStructure_SOURCE.Clear();
        DBStructure_TARGET.Clear();
        aDBComparer.SetShowFullLog(true);
        // What the comparer's ExtractAndCompareDatabases does, keeping the extraction's verdict.
        if (!aDBComparer.ExtractDatabases()) return false;
        aDBComparer.CompareDatabases();
        return true;
    }

    std::vector<std::string> GetScript() override {
        std::vector<std::string> lines;
        aIBSQLExec.GetScript(lines, true);
        return lines;
    }

    std::vector<std::string> GetScriptHeader() override { return qor::ScriptHeaderLines(aIBSQLExec); }

    bool ExecuteScript() override { return aIBSQLExec.ExecuteScript(); }

    void ClearStatements() override { aIBSQLExec.Clear(); }

    bool CompareData(const std::string& aTableName) override {
        // The data script and its blob file are in the working directory at the time of use.
        const std::filesystem::path directory = WorkingDirectory();
        aTableDataComparer.SetScriptFileName((directory / "Result.SQL").string());
        aTableDataComparer.BlobFileName = (directory / "Result.LOB").string();
        aTableDataComparer.SetTableNameMaster(aTableName);
        aTableDataComparer.SetTableNameTarget(aTableName);
        return aTableDataComparer.CompareData();
    }

    // Components refer to each other without owning one another; removal notification clears
    // every reference whatever the order of destruction.
    qor::TQORConnectionIBX QORConnectionIBX_SOURCE;
    qor::TQORConnectionIBX QORConnectionIBX_TARGET;
    qor::TDBStructure DBStructure_SOURCE;
    qor::TDBStructure DBStructure_TARGET;
    qor::TIBSQLExec aIBSQLExec;
    qor::TIBDBExtract IBDBExtract_SOURCE;
    qor::TIBDBExtract IBDBExtract_TARGET;
    qor::TDBComparer aDBComparer;
    qor::TTableDataComparer aTableDataComparer;

private:
    // An extractor reads one side: its connection and structure; progress and errors to the window.
    static void WireExtractor(qor::TIBDBExtract& aExtractor, const char* aName, qor::TQORConnectionIBX& aConnection,
                              qor::TDBStructure& aStructure, const TUpdateEngineEvents& aEvents) {
        aExtractor.Name = aName;
        aExtractor.SetQORConnection(&aConnection);
        aExtractor.SetDBStructure(&aStructure);
        aExtractor.OnProgressUpdate = aEvents.ProgressUpdate;
        aExtractor.OnErrorMessage = aEvents.LogNextLine;
        aExtractor.OnProcessMessages = [] { qor::qorProcessMessages(); };
    }
};

}  // namespace

std::unique_ptr<TUpdateEngine> NewUpdateEngine(TDM& aDM, const TUpdateEngineEvents& aEvents) {
    return std::make_unique<TEngineComponents>(aDM, aEvents);
}

}  // namespace velmora
