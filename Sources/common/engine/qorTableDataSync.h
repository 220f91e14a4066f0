// Reference rows made equal to the master's, table by table: each table's rows compared by key
// through the engine's data step (TEngineComponents::CompareData, with its data script and blob
// file) and then either executed against the target, the table's statements as one transaction,
// or kept as a script. dbcompare --data and the update tool's step 5 run this loop, each saying in
// its own words what became of each table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class TEngineComponents;

// A table whose rows are synchronised, and the column its rows are matched by; an empty key
// keeps the key fields the data comparer has.
struct TDataSyncTable {
    std::string Table;
    std::string Key;
};

// What became of one table.
struct TTableSyncResult {
    std::string Table;
    bool Compared = false;            // the data comparer could start
    bool Complete = false;            // ... and reported no error
    int Changes = 0;                  // its INSERT, UPDATE, DELETE and EXECUTE BLOCK statements
    std::vector<std::string> Script;  // kept: the table's data script, when it changes rows
    bool Executed = false;            // executed: the executor ran the statements without error
    std::vector<std::string> Failed;  // executed: the first lines of the statements that failed
};

using TTableSyncEvent = std::function<void(const TTableSyncResult& aTable)>;

struct TDataSyncOptions {
    // Each compared table's statements run against the target (stopping at the first failure,
    // whose rollback leaves the table as it was); otherwise they are kept as a script.
    bool Execute = false;
    // Executing: also a table whose statements change no row (its script still runs, and the
    // host's log shows it); otherwise such a table is passed over.
    bool ExecuteUnchanged = false;
    // Executing: only a table whose rows were compared whole (Complete) runs; a table the data
    // comparer compared in part (rows it skipped, a column it could not compare) is left as it
    // was. Otherwise whatever was compared runs.
    bool ExecuteOnlyWhollyCompared = false;
    // Kept: the file the data script goes to, empty for standard output. Each table's blobs then
    // go to a file of their own, named for the script (FILE's stem + ".<n>.LOB" beside FILE, or
    // "Result.<n>.LOB" in the working directory, n the table's place in the list), and its SET
    // BLOBFILE names that file: relative to the script file, absolute for standard output; a
    // table without changes leaves no blob file behind. Not set: the data step's blob file.
    std::optional<std::string> KeptScript;

    // Before a table is compared.
    std::function<void(const std::string& aTable)> OnTableStart;
    // After a table was compared (before it is executed, if it is): Compared, Complete, Changes,
    // Script.
    TTableSyncEvent OnTableCompared;
    // After a table's statements were executed: Executed and Failed as well.
    TTableSyncEvent OnTableExecuted;
};

// Empties the executor's statement list and synchronises the tables in order; what became of
// each, in that order.
std::vector<TTableSyncResult> SyncTableData(TEngineComponents& aEngine, const std::vector<TDataSyncTable>& aTables,
                                            const TDataSyncOptions& aOptions);

}  // namespace qor
