#include "DataSync.h"

namespace dbcompare {

namespace {

int DataStatements(const qor::TCustomSQLExec& aList) {
    int n = 0;
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        const qor::TStatType typ = aList.Statement(i)->Typ;
        n += typ == qor::stInsert || typ == qor::stUpdate || typ == qor::stDelete || typ == qor::stExecuteBlock;
    }
    return n;
}

}  // namespace

TDataSyncResult SyncReferenceData(velmora::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport) {
    TDataSyncResult result;
    aEngine.ClearStatements();
    for (const TDataTable& table : aTables) {
        for (qor::TCmpTableOptions* side :
             {&aEngine.aTableDataComparer.TableOptionsMaster(), &aEngine.aTableDataComparer.TableOptionsTarget()})
            side->KeyFields = {table.Key};
        const bool compared = aEngine.CompareData(table.Table);
        if (!compared || aEngine.DataCompareErrors() > 0) {
            aReport.Error("table " + table.Table + ": the rows could not be compared" + (compared ? " in full" : ""));
            result.Ok = false;
            if (!compared) continue;
        }
        const int changes = DataStatements(aEngine.aIBSQLExec);
        result.Changes += changes;
        aReport.Line("table " + table.Table + ": " + std::to_string(changes) + " row statement(s)");
        if (!aExecute) {
            if (changes > 0) {
                const std::vector<std::string> lines = aEngine.GetScript();
                result.Script.insert(result.Script.end(), lines.begin(), lines.end());
            }
            continue;
        }
        if (changes == 0) continue;
        if (!aEngine.ExecuteScript(true)) {
            for (const std::string& failed : aEngine.FailedStatements()) aReport.Error("failed: " + failed);
            aReport.Error("table " + table.Table + ": left unchanged");
            result.Ok = false;
        }
    }
    return result;
}

}  // namespace dbcompare
