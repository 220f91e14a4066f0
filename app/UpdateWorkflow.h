// The update workflow: the working names, the enable states of the step controls and the five
// steps (load, compare, execute, check, lists) with the two hidden actions. It knows no window:
// the update window and the console runner drive it and show what it reports through its host.
#pragma once

#include "DataModule.h"
#include "RunLog.h"
#include "UpdateEngine.h"
#include "UpdateSettings.h"

#include "qorComponent.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Which step controls may be used.
struct TStepControls {
    bool ConnectBtn = true;
    bool CompareBtn = false;
    bool UpdateBtn = false;
    bool CheckBtn = false;
    bool btnDataCompare = false;
    bool btndataUpdate = false;
    bool eServer = true;
    bool cbDatabase = false;
    bool operator==(const TStepControls&) const = default;
};

// What the workflow shows: the log pane, the progress bar, the script pane and modal messages.
struct TWorkflowHost {
    std::function<void()> ClearLog;
    std::function<void(const std::string& aLine)> AppendLog;  // the line is already masked
    std::function<void(int aValue, int aMaxValue)> Progress;
    std::function<void(const std::vector<std::string>& aLines)> ScriptPane;
    std::function<void()> ControlsChanged;
};

// The reference tables synchronised by step 5, in this order; key column "ID" on both sides.
inline const std::array<std::string, 4> ListTables = {"BANKTYPESTATEMENTSTATUSES", "INCOMING_PAYMENTS_STATUSES",
                                                      "OUTGOING_PAYMENTS_STATUSES", "TYPEOFTRANSACTION"};

class TUpdateWorkflow : public qor::TObject {
public:
    TUpdateWorkflow(const TConnectionSettings& aSettings, TWorkflowHost aHost);
    ~TUpdateWorkflow() override;
    TUpdateWorkflow(const TUpdateWorkflow&) = delete;
    TUpdateWorkflow& operator=(const TUpdateWorkflow&) = delete;

    std::string ClassName() const override { return "TUpdateWorkflow"; }

    // Working names: the executable backed up, the master in "Update", the target.
    std::string sProgramName = "Velmora";
    std::string sSourceDB = "Source.fdb";
    std::string sTargetDB = "Velmora.fdb";
    // The server field and the database selector's text.
    std::string Server = "127.0.0.1";
    std::string DatabaseSelection = "Velmora.fdb";

    const TStepControls& Controls() const { return fControls; }
    TDM& DM() { return *fDM; }
    const TConnectionSettings& Settings() const { return fDM->Settings(); }

    // Log handler: masks every occurrence of the password and appends the line to the log pane and
    // to the run's log file in Backup.
    void LogNextLine(qor::TObject* Sender, const std::string& LogText);
    // A modal message (an engine component's error without a handler): kept in the run's log file
    // too, password masked, as the host shows it.
    void RecordMessage(const std::string& aText);
    // Progress handler.
    void ProgressUpdate(qor::TObject* Sender, int Value, int MaxValue);

    // Step 1: attach both databases, refuse while other sessions use the target, back up the
    // target database and the program, open the run's log file. True when it succeeded: both
    // backups are new files with the bytes of their originals.
    bool Load();
    // Step 2: compare and save the update script in Backup. True when it succeeded.
    bool Compare();
    // Step 3: execute the update script. True when the step ran (failed statements are logged).
    bool Execute();
    // Step 4: compare again; true when the comparison succeeded and the new script holds only its
    // header ("< Check finished. >"). Otherwise "< Check error. >", followed by the saved check
    // script's name and its number of statements when there is one.
    bool Check();
    // Step 5: synchronise the reference tables, each table's statements in one transaction (the
    // log says which tables were brought to the master's rows and which were left as they were).
    // Not guarded: an error raised here ends the step at that table and reaches the caller.
    void Lists();
    // After step 3 or 5: a statement failed, or a reference table could not be compared (the
    // window's steps still count as done; the console runner's exit status tells it).
    bool StatementsFailed() const { return fStatementsFailed; }
    // Why the last step failed, one reason per line (the error of steps 1 to 3, the failed
    // statements of steps 3 and 5, what step 4 found); empty after a step that succeeded.
    const std::string& FailureReason() const { return fFailureReason; }
    // The run's log file; empty until step 1 has opened it.
    const std::string& RunLogFileName() const { return fRunLog.FileName(); }
    // Hidden: executes the executor's current statements again.
    void ExecuteAgain();
    // Hidden: counts the rows of the control view KLI2REG_CHECK and shows the count.
    void ControlViewCheck();
    // The database selector's change handler.
    void SelectDatabase(const std::string& aText);

private:
    // The error guard of steps 1 to 3: an error's message becomes one log line; false then.
    bool Guarded(const std::function<void()>& aStep);
    void ClearLog();
    void SetScriptPane(const std::vector<std::string>& aLines);
    void ControlsChanged();
    qor::TUpdateEngine& Engine();
    // Copies a file into Backup and proves the copy; an error naming both files and the cause.
    void BackUp(const std::string& aSource, const std::string& aDestination, const std::string& aConfirmation);
    // After a run of the executor: logs how many statements failed and which; true when none.
    bool ReportFailedStatements(bool aExecuted, std::vector<std::string>& aFailed);

    TWorkflowHost fHost;
    std::unique_ptr<TDM> fDM;
    std::unique_ptr<qor::TUpdateEngine> fEngine;
    TStepControls fControls;
    bool fStatementsFailed = false;
    std::string fFailureReason;
    std::string fLastScriptName;  // the update script saved by the last comparison
    TRunLog fRunLog;
};

}  // namespace velmora
