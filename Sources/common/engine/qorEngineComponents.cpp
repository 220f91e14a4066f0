#include "qorEngineComponents.h"

#include "qorDataLossGate.h"
#include "qorProcessMessages.h"
#include "qorScriptCheck.h"
#include "qorScriptFile.h"
#include "qorUtils.h"

#include <filesystem>
#include <stdexcept>

namespace qor {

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

TEngineComponents::TEngineComponents(qor::TIBDatabase& aMaster, qor::TIBDatabase& aTarget) : fTarget(aTarget) {
    QORConnectionIBX_SOURCE.Name = "QORConnectionIBX_SOURCE";
    QORConnectionIBX_TARGET.Name = "QORConnectionIBX_TARGET";
    QORConnectionIBX_SOURCE.SetDatabase(&aMaster);
    QORConnectionIBX_TARGET.SetDatabase(&aTarget);

    DBStructure_SOURCE.Name = "DBStructure_SOURCE";
    DBStructure_TARGET.Name = "DBStructure_TARGET";
    SetToolStructureOptions(*DBStructure_SOURCE.IBServerOptions());
    SetToolStructureOptions(*DBStructure_TARGET.IBServerOptions());

    aIBSQLExec.Name = "aIBSQLExec";
    aIBSQLExec.SetQORConnection(&QORConnectionIBX_TARGET);
    aIBSQLExec.IBServerOptions.SQLServerVersion = qor::st_Firebird_30;
    SetToolCompareOptions(aIBSQLExec.IBServerOptions.IBCompareOptions);
    // A repeated CONNECT where the script must attach anew: Firebird's isql knows no RECONNECT, and
    // the saved update script is to replay there as it executed here. Clearing the list resets the
    // switch, so it is set again as each statement joins the list.
    aIBSQLExec.OnStatementAdd = [this](qor::TStatement*, bool&) {
        aIBSQLExec.IBServerOptions.IBCompareOptions.UseRECONNECT = false;
    };

    IBDBExtract_SOURCE.Name = "IBDBExtract_SOURCE";
    IBDBExtract_SOURCE.SetQORConnection(&QORConnectionIBX_SOURCE);
    IBDBExtract_SOURCE.SetDBStructure(&DBStructure_SOURCE);
    IBDBExtract_TARGET.Name = "IBDBExtract_TARGET";
    IBDBExtract_TARGET.SetQORConnection(&QORConnectionIBX_TARGET);
    IBDBExtract_TARGET.SetDBStructure(&DBStructure_TARGET);
    for (qor::TIBDBExtract* extractor : {&IBDBExtract_SOURCE, &IBDBExtract_TARGET})
        extractor->OnProcessMessages = [] { qor::qorProcessMessages(); };

    aDBComparer.Name = "aDBComparer";
    aDBComparer.SetDBStructureMaster(&DBStructure_SOURCE);
    aDBComparer.SetExtractorMaster(&IBDBExtract_SOURCE);
    aDBComparer.SetDBStructureTarget(&DBStructure_TARGET);
    aDBComparer.SetExtractorTarget(&IBDBExtract_TARGET);
    aDBComparer.SetSQLExec(&aIBSQLExec);
    SetToolCompareOptions(aDBComparer.IBCompareOptions());

    // A statement that raised the executor's error count failed: its first line names it.
    aIBSQLExec.OnBeforeStatementExecute = [this](qor::TObject*, int) { fErrorsBeforeStatement = aIBSQLExec.Errors; };
    aIBSQLExec.OnAfterStatementExecute = [this](qor::TObject*, int aIndex) {
        const qor::TStatement* st = aIBSQLExec.Statement(aIndex);
        if (!st || aIBSQLExec.Errors <= fErrorsBeforeStatement) return;
        const std::vector<std::string> lines = qor::qorSplitLines(qor::qorTrim(st->DisplayText()));
        fFailedStatements.push_back(lines.empty() ? st->Caption() : qor::qorTrim(lines.front()));
    };

    aTableDataComparer.Name = "aTableDataComparer";
    aTableDataComparer.SetQORConnectionMaster(&QORConnectionIBX_SOURCE);
    aTableDataComparer.SetQORConnectionTarget(&QORConnectionIBX_TARGET);
    aTableDataComparer.SetSQLExec(&aIBSQLExec);
    for (qor::TCmpTableOptions* side : {&aTableDataComparer.TableOptionsMaster(), &aTableDataComparer.TableOptionsTarget()}) {
        side->KeyFields = {"ID"};
        side->AllowSystemTables = true;
    }
}

void TEngineComponents::WireEvents(const TUpdateEngineEvents& aEvents) {
    aIBSQLExec.OnProgressUpdate = aEvents.ProgressUpdate;
    aIBSQLExec.OnErrorMessage = aEvents.LogNextLine;
    aIBSQLExec.OnLogNextLine = aEvents.LogNextLine;
    for (qor::TIBDBExtract* extractor : {&IBDBExtract_SOURCE, &IBDBExtract_TARGET}) {
        extractor->OnProgressUpdate = aEvents.ProgressUpdate;
        extractor->OnErrorMessage = aEvents.LogNextLine;
    }
    aDBComparer.OnProgressUpdate = aEvents.ProgressUpdate;
    aDBComparer.OnErrorMessage = aEvents.LogNextLine;
    aDBComparer.OnLogNextLine = aEvents.LogNextLine;
    // No handlers for the data comparer: its errors are modal messages (standard error in the
    // console programs), its log lines are only recorded.
}

bool TEngineComponents::ExtractAndCompareDatabases() {
    DBStructure_SOURCE.Clear();
    DBStructure_TARGET.Clear();
    aDBComparer.SetShowFullLog(ShowFullLog);
    // What the comparer's ExtractAndCompareDatabases does, keeping the extraction's verdict.
    if (!aDBComparer.ExtractDatabases()) return false;
    aDBComparer.CompareDatabases();
    // A step that failed and was passed over leaves the script incomplete.
    return !aDBComparer.MsgManager().IsErr();
}

std::vector<std::string> TEngineComponents::GetScriptHeader() { return qor::ScriptHeaderLines(aIBSQLExec); }

std::vector<std::string> TEngineComponents::GetScript() {
    std::vector<std::string> lines;
    aIBSQLExec.GetScript(lines, true);
    return lines;
}

bool TEngineComponents::ExecuteScript(bool aStopAtFirstFailure) {
    fFailedStatements.clear();
    const bool previous = aIBSQLExec.BreakOnError;
    aIBSQLExec.BreakOnError = aStopAtFirstFailure;
    const bool executed = aIBSQLExec.ExecuteScript();
    aIBSQLExec.BreakOnError = previous;
    return executed;
}

int TEngineComponents::ChangingStatements() {
    int count = 0;
    for (int i = 0; i < aIBSQLExec.StatementsCount(); ++i)
        if (qor::qorChangesDatabase(aIBSQLExec.Statement(i)->Typ)) ++count;
    return count;
}

void TEngineComponents::ClearStatements() { aIBSQLExec.Clear(); }

std::vector<std::string> TEngineComponents::DataAtStake() {
    std::vector<std::string> lines;
    for (const TDataLoss& loss : ScriptDataLoss(*this, &fTarget)) lines.push_back(DataLossLine(loss));
    return lines;
}

std::vector<std::string> TEngineComponents::ComparisonWarnings() const {
    std::vector<std::string> warnings;
    for (const qor::TWrnLine& warning : aDBComparer.WrnScript()) warnings.push_back(warning.Text);
    return warnings;
}

bool TEngineComponents::CompareData(const std::string& aTableName) {
    // The data script and its blob file are in the working directory at the time of use, unless
    // the host names the script.
    const std::filesystem::path script = DataScriptFile.empty() ? std::filesystem::current_path() / "Result.SQL"
                                                                : std::filesystem::absolute(DataScriptFile);
    aTableDataComparer.SetScriptFileName(script.string());
    aTableDataComparer.BlobFileName =
        DataBlobFile.empty() ? (script.parent_path() / (script.stem().string() + ".LOB")).string() : DataBlobFile;
    // The data script is written in the encoding of the SET NAMES it begins with.
    aTableDataComparer.Encode = ScriptEncoding(QORConnectionIBX_SOURCE.IBServerOptions().DBCharSet());
    aTableDataComparer.SetTableNameMaster(aTableName);
    aTableDataComparer.SetTableNameTarget(aTableName);
    const bool compared = aTableDataComparer.CompareData();
    // The data comparer marks a UTF-8 file as such; isql would then miss the script's SET NAMES.
    if (!DropByteOrderMark(aTableDataComparer.ScriptFileName()))
        throw std::runtime_error("Cannot write file \"" + aTableDataComparer.ScriptFileName() + "\".");
    return compared;
}

}  // namespace qor
