/*
 * Hands the command line's reference tables to the engine's data synchronisation. Through its
 * per-table callbacks it gathers the total of row statements, the kept script and whether every
 * table came through.
 */
#include "DataSync.h"

namespace dbcompare {

TDataSyncResult SyncReferenceData(qor::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport, const std::optional<std::string>& aWrittenTo) {
    TDataSyncResult result;
    std::vector<qor::TDataSyncTable> tables;
    for (const TDataTable& table : aTables) tables.push_back({table.Table, table.Key});
    qor::TDataSyncOptions sync;
    sync.Execute = aExecute;
    if (!aExecute) sync.KeptScript = aWrittenTo;
    sync.OnTableCompared = [&](const qor::TTableSyncResult& aTable) {
        // An incomplete table is an error. When its rows were not compared at all, nothing of it
        // is counted; otherwise its partial changes and script still count.
        if (!aTable.Complete) {
            aReport.Error("table " + aTable.Table + ": the rows could not be compared" + (aTable.Compared ? " in full" : ""));
            result.Ok = false;
            if (!aTable.Compared) return;
        }
        result.Changes += aTable.Changes;
        aReport.Line("table " + aTable.Table + ": " + std::to_string(aTable.Changes) + " row statement(s)");
        result.Script.insert(result.Script.end(), aTable.Script.begin(), aTable.Script.end());
    };
    sync.OnTableExecuted = [&](const qor::TTableSyncResult& aTable) {
        if (aTable.Executed) return;
        for (const std::string& failed : aTable.Failed) aReport.Error("failed: " + failed);
        aReport.Error("table " + aTable.Table + ": left unchanged");
        result.Ok = false;
    };
    aEngine.SyncData(tables, sync);
    return result;
}

}  // namespace dbcompare
