// What the update tool's steps 2 to 5 and dbcompare ask of the comparison engine: the comparer with
// its extractors and structures, the executor and the data comparer, owned and wired by
// TEngineComponents.
#pragma once

#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorEvents.h"
#include "qorIBDBExtract.h"
#include "qorIBSQLExec.h"
#include "qorTableDataComparer.h"
#include "qorTableDataSync.h"

#include <string>
#include <vector>

namespace qor {

// The compare options with which the update tool's executor and comparer run.
void SetToolCompareOptions(qor::TIBCompareOptions& aOptions);
// A structure's options: Firebird 3.0, the tool's compare options, descriptions kept in the
// system tables' mode.
void SetToolStructureOptions(qor::TIBServerOptions& aOptions);

// Where the engine's events go: the window's (or the console's) log and progress handlers.
struct TUpdateEngineEvents {
    qor::TLogNextLineEvent LogNextLine;
    qor::TProgressUpdateEvent ProgressUpdate;
};

class TUpdateEngine {
public:
    virtual ~TUpdateEngine() = default;

    // Step 2: clears both structures, switches the comparer's full log on, reads both databases and
    // fills the executor's statement list with the update script. False when a database could not
    // be read or a comparison step failed (the errors have been reported).
    virtual bool ExtractAndCompareDatabases() = 0;
    // The executor's statements rendered as script text, one entry per line, with line renumbering.
    virtual std::vector<std::string> GetScript() = 0;
    // The lines of that rendering that are the script's header (what the check rule accepts).
    virtual std::vector<std::string> GetScriptHeader() = 0;
    // Runs the executor's statements against the target; true when none failed. With
    // aStopAtFirstFailure the run ends at the first failed statement, whose rollback undoes the
    // data statements executed before it (one table's rows: all of them or none).
    virtual bool ExecuteScript(bool aStopAtFirstFailure = false) = 0;
    // The statements that failed in the last ExecuteScript, in order: the first line of each.
    virtual std::vector<std::string> FailedStatements() = 0;
    // How many statements of the executor's list change the database (comments and the script's
    // header not counted).
    virtual int ChangingStatements() = 0;
    // Empties the executor's statement list.
    virtual void ClearStatements() = 0;
    // Compares one reference table (the same name on both sides) and fills the executor with the
    // statements that make the target's rows equal to the master's; false when it could not start.
    virtual bool CompareData(const std::string& aTableName) = 0;
    // The errors the data comparer reported in its last CompareData (rows or a table it could
    // not compare).
    virtual int DataCompareErrors() = 0;
    // The statements of the last comparison's script that would lose the target's stored data,
    // each as the data-loss gate names it, with its table and rows.
    virtual std::vector<std::string> DataAtStake() = 0;
    // The warnings of the last comparison: changes made with a risk, or refused.
    virtual std::vector<std::string> ComparisonWarnings() const = 0;
    // The reference tables' rows made equal to the master's, table by table (qorTableDataSync.h).
    virtual std::vector<TTableSyncResult> SyncData(const std::vector<TDataSyncTable>& aTables,
                                                   const TDataSyncOptions& aOptions) = 0;
};

// The engine components of one master and one target, named, configured for this tool and wired
// to each other once: the update window and dbcompare both run on them. Connections wrap the
// host's attachments; which handlers hear the events is the host's choice (WireEvents).
class TEngineComponents : public TUpdateEngine {
public:
    TEngineComponents(qor::TIBDatabase& aMaster, qor::TIBDatabase& aTarget);
    TEngineComponents(const TEngineComponents&) = delete;
    TEngineComponents& operator=(const TEngineComponents&) = delete;

    // Progress of the extractors, the executor and the comparer, and the log and error lines of
    // all but the data comparer, to the host's handlers (the update window's wiring).
    void WireEvents(const TUpdateEngineEvents& aEvents);

    // The comparer's full log while comparing.
    bool ShowFullLog = true;
    // The blob file of the next CompareData; empty: the data step's "Result.LOB" beside its data
    // script.
    std::string DataBlobFile;
    // The data script of CompareData; empty: "Result.SQL" in the working directory at the time of
    // use. Runs that share a working directory (dbcompare's targets) each name their own.
    std::string DataScriptFile;

    bool ExtractAndCompareDatabases() override;
    std::vector<std::string> GetScript() override;
    std::vector<std::string> GetScriptHeader() override;
    bool ExecuteScript(bool aStopAtFirstFailure = false) override;
    std::vector<std::string> FailedStatements() override { return fFailedStatements; }
    int ChangingStatements() override;
    void ClearStatements() override;
    bool CompareData(const std::string& aTableName) override;
    int DataCompareErrors() override { return aTableDataComparer.Errors(); }
    std::vector<std::string> DataAtStake() override;
    std::vector<std::string> ComparisonWarnings() const override;
    std::vector<TTableSyncResult> SyncData(const std::vector<TDataSyncTable>& aTables,
                                           const TDataSyncOptions& aOptions) override {
        return SyncTableData(*this, aTables, aOptions);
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
    qor::TIBDatabase& fTarget;  // the host's target attachment: its rows are counted
    std::vector<std::string> fFailedStatements;
    int fErrorsBeforeStatement = 0;
};

}  // namespace qor
