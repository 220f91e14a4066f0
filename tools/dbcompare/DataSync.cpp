#include "DataSync.h"

#include "qorStatement.h"
#include "qorUtils.h"

#include <filesystem>

namespace dbcompare {

namespace {

namespace fs = std::filesystem;

// The blob file of the aNumber-th table of a kept data script.
fs::path KeptBlobFile(const std::string& aWrittenTo, std::size_t aNumber) {
    const fs::path script = aWrittenTo.empty() ? fs::current_path() / "Result.SQL" : fs::absolute(aWrittenTo);
    return script.parent_path() / (script.stem().string() + "." + std::to_string(aNumber) + ".LOB");
}

// The SET BLOBFILE of the table's statements names aBlob as the script will find it.
void NameBlobFile(qor::TCustomSQLExec& aList, const fs::path& aBlob, bool aRelative) {
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        qor::TStatement& st = *aList.Statement(i);
        if (st.Typ != qor::stSetBlobFile) continue;
        st.ObjName = aBlob.string();
        st.SetTextStr("SET BLOBFILE " +
                      qor::qorQuotedStr(aRelative ? aBlob.filename().string() : aBlob.string(), qor::dbInterBase));
    }
}

int DataStatements(const qor::TCustomSQLExec& aList) {
    int n = 0;
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        const qor::TStatType typ = aList.Statement(i)->Typ;
        n += typ == qor::stInsert || typ == qor::stUpdate || typ == qor::stDelete || typ == qor::stExecuteBlock;
    }
    return n;
}

}  // namespace

TDataSyncResult SyncReferenceData(qor::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport, const std::optional<std::string>& aWrittenTo) {
    TDataSyncResult result;
    aEngine.ClearStatements();
    const bool kept = !aExecute && aWrittenTo;
    for (std::size_t n = 0; n < aTables.size(); ++n) {
        const TDataTable& table = aTables[n];
        // Blob offsets start anew with each table: a kept script needs one file per table.
        const fs::path blob = kept ? KeptBlobFile(*aWrittenTo, n + 1) : fs::path();
        aEngine.DataBlobFile = blob.string();
        for (qor::TCmpTableOptions* side :
             {&aEngine.aTableDataComparer.TableOptionsMaster(), &aEngine.aTableDataComparer.TableOptionsTarget()})
            side->KeyFields = {table.Key};
        const bool compared = aEngine.CompareData(table.Table);
        aEngine.DataBlobFile.clear();
        if (kept) NameBlobFile(aEngine.aIBSQLExec, blob, !aWrittenTo->empty());
        if (!compared || aEngine.DataCompareErrors() > 0) {
            aReport.Error("table " + table.Table + ": the rows could not be compared" + (compared ? " in full" : ""));
            result.Ok = false;
            if (!compared) continue;
        }
        const int changes = DataStatements(aEngine.aIBSQLExec);
        result.Changes += changes;
        aReport.Line("table " + table.Table + ": " + std::to_string(changes) + " row statement(s)");
        if (!aExecute) {
            std::error_code ignored;  // a table without changes leaves no blob file behind
            if (kept && changes == 0) fs::remove(blob, ignored);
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
