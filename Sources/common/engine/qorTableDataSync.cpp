/*
 * Runs each listed table through the engine's data comparison, one at a time, and records the
 * outcome in a TTableSyncResult. When a script is kept, each table gets its own blob file through
 * DataBlobFile, and that file is renamed in the table's SET BLOBFILE statements. A table's key
 * column is applied to both comparer sides. After comparing, the data statements in the executor's
 * list are counted, and the generated script is either kept or executed through the engine. The
 * callbacks fire in the order start, compared, executed.
 */
#include "qorTableDataSync.h"

#include "qorEngineComponents.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <filesystem>

namespace qor {

namespace {

namespace fs = std::filesystem;

// The blob file of the aNumber-th table of a kept data script.
fs::path KeptBlobFile(const std::string& aWrittenTo, std::size_t aNumber) {
    // An empty name stands for standard output, so the blobs go beside a notional Result.SQL in
    // the working directory. For "out/data.sql" and aNumber 2 the result is the absolute
    // out/data.2.LOB; for "" it is <cwd>/Result.2.LOB.
    const fs::path script = aWrittenTo.empty() ? fs::current_path() / "Result.SQL" : fs::absolute(aWrittenTo);
    return script.parent_path() / (script.stem().string() + "." + std::to_string(aNumber) + ".LOB");
}

// The SET BLOBFILE of the table's statements names aBlob as the script will find it.
void NameBlobFile(TCustomSQLExec& aList, const fs::path& aBlob, bool aRelative) {
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        TStatement& st = *aList.Statement(i);
        // Only SET BLOBFILE statements are rewritten. ObjName keeps the full path, while the text
        // names just the file when aRelative is set.
        if (st.Typ != stSetBlobFile) continue;
        st.ObjName = aBlob.string();
        st.SetTextStr("SET BLOBFILE " + qorQuotedStr(aRelative ? aBlob.filename().string() : aBlob.string(), dbInterBase));
    }
}

int DataStatements(const TCustomSQLExec& aList) {
    int n = 0;
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        const TStatType typ = aList.Statement(i)->Typ;
        // Each matching kind adds one through the bool-to-int conversion; SET BLOBFILE, COMMIT and
        // the other kinds add nothing.
        n += typ == stInsert || typ == stUpdate || typ == stDelete || typ == stExecuteBlock;
    }
    return n;
}

}  // namespace

std::vector<TTableSyncResult> SyncTableData(TEngineComponents& aEngine, const std::vector<TDataSyncTable>& aTables,
                                            const TDataSyncOptions& aOptions) {
    std::vector<TTableSyncResult> results;
    aEngine.ClearStatements();
    // Blob files are split per table only when a script is written, never when executing.
    const bool kept = !aOptions.Execute && aOptions.KeptScript;
    for (std::size_t n = 0; n < aTables.size(); ++n) {
        const TDataSyncTable& table = aTables[n];
        TTableSyncResult& result = results.emplace_back();
        result.Table = table.Table;
        if (aOptions.OnTableStart) aOptions.OnTableStart(table.Table);
        // Blob offsets start anew with each table: a kept script needs one file per table.
        const fs::path blob = kept ? KeptBlobFile(*aOptions.KeptScript, n + 1) : fs::path();
        aEngine.DataBlobFile = blob.string();
        if (!table.Key.empty())
            for (TCmpTableOptions* side :
                 {&aEngine.aTableDataComparer.TableOptionsMaster(), &aEngine.aTableDataComparer.TableOptionsTarget()})
                side->KeyFields = {table.Key};
        result.Compared = aEngine.CompareData(table.Table);
        // Cleared right after the compare so that the next table or a later step does not reuse
        // this table's blob file.
        aEngine.DataBlobFile.clear();
        if (kept) NameBlobFile(aEngine.aIBSQLExec, blob, !aOptions.KeptScript->empty());
        result.Complete = result.Compared && aEngine.DataCompareErrors() == 0;
        if (result.Compared) {
            result.Changes = DataStatements(aEngine.aIBSQLExec);
            if (!aOptions.Execute) {
                std::error_code ignored;
                // A table without data statements has its blob file removed; a failed removal is
                // ignored.
                if (kept && result.Changes == 0) fs::remove(blob, ignored);
                if (result.Changes > 0) result.Script = aEngine.GetScript();
            }
        }
        if (aOptions.OnTableCompared) aOptions.OnTableCompared(result);
        // Execution is skipped when the compare did not start, when the script is only kept, when
        // nothing changes and unchanged tables are not wanted, or when the compare was partial and
        // only whole ones may run.
        if (!result.Compared || !aOptions.Execute || (result.Changes == 0 && !aOptions.ExecuteUnchanged) ||
            (!result.Complete && aOptions.ExecuteOnlyWhollyCompared))
            continue;
        result.Executed = aEngine.ExecuteScript(true);
        result.Failed = aEngine.FailedStatements();
        if (aOptions.OnTableExecuted) aOptions.OnTableExecuted(result);
    }
    return results;
}

}  // namespace qor
