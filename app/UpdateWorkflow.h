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
    // A step begins. The lines of the steps before it stay in the log; aSeparator is the line that
    // stands between them and names the step (empty when nothing was logged before).
    std::function<void(const std::string& aSeparator)> StepStarted;
    std::function<void(const std::string& aLine)> AppendLog;  // the line is already masked
    std::function<void(int aValue, int aMaxValue)> Progress;
    std::function<void(const std::vector<std::string>& aLines)> ScriptPane;
    std::function<void()> ControlsChanged;
    // Asked by step 3 before it runs a script that would lose stored data: aText lists the
    // statements with their tables and rows and names the backup of step 1. Only true (an
    // explicit yes) runs the script; without a handler it is not run.
    std::function<bool(const std::string& aText)> ConfirmDataLoss;
};

// The line that stands in the log between two steps and names the next: "===== 2. Сравни =====".
std::string StepSeparator(const std::string& aStepCaption);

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
    // A modal message (an engine component's error without a handler) or an error that reached
    // the host: also a line of the log and of the run's log file, password masked, as the host
    // shows it. During step 5 it is logged under the line of the table it concerns.
    void RecordMessage(const std::string& aText);
    // Progress handler.
    void ProgressUpdate(qor::TObject* Sender, int Value, int MaxValue);

    // Each step's log begins with the separator naming it (after the first) and ends with one
    // summary line.

    // Step 1: attach both databases, refuse while other sessions use the target, back up the
    // target database and the program, open the run's log file. True when it succeeded: both
    // backups are new files with the bytes, owner, group and mode of their originals. Summary:
    // both backups and the run's log file.
    bool Load();
    // Step 2: compare and save the update script in Backup. True when it succeeded. Summary: the
    // saved script, its number of statements, how many of them would lose stored data and how many
    // warnings the comparison gave.
    bool Compare();
    // Step 3: execute the update script. Refused while another session is attached to the target,
    // and, when the script would lose stored data, unless the host confirms it (the step can then
    // be started again). True when the script ran (failed statements are logged). Summary: the
    // statements executed and failed.
    bool Execute();
    // Step 4: compare again; true when the comparison succeeded and the new script holds only its
    // header ("< Check finished. >"). Otherwise "< Check error. >". Summary: whether the target
    // matches the master, and else the saved check script's name and its number of statements.
    bool Check();
    // Step 5: synchronise the reference tables through the engine's data synchronisation, each
    // table's statements in one transaction, only a table compared whole. Each table is reported
    // once: brought to the master's rows, or left as it was and why (the data comparer's messages
    // under it). Refused while another session is attached to the target.
    // An error raised for a table ends the step there. True when the step ran to its end.
    bool Lists();
    // The last step 3 was not run because the script would lose stored data and that was not
    // confirmed.
    bool DataLossRefused() const { return fDataLossRefused; }
    // What the last comparison's script would lose: one line per statement (its table and rows).
    const std::vector<std::string>& DataAtStake() const { return fDataAtStake; }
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
    // Begins a step: the separator between it and what was logged before.
    void StartStep(const std::string& aCaption);
    // Opens an attachment; a failure names the database (aWhich: master or target), the user and
    // where the credentials came from.
    void Attach(qor::TIBDatabase& aDatabase, const std::string& aWhich);
    // Refuses ("Има активни клиентски сесии към Velmora" and the users) while any session but
    // this tool's own is attached to the target; the target's attachment is left as it was.
    void RefuseOtherSessions();
    // Steps 2 and 4: compare and save the script. With aUpdate (step 2) also what the script would
    // cost (the comparison's warnings, the statements that would lose stored data) and the step's
    // summary line.
    bool CompareAndSave(bool aUpdate);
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
    bool fDataLossRefused = false;
    bool fLogged = false;  // a line has been logged in this run
    std::string fFailureReason;
    std::string fLastScriptName;  // the update script saved by the last comparison
    std::string fDatabaseBackup;  // the database backup of step 1
    std::vector<std::string> fDataAtStake;
    // Step 5 keeps the data comparer's messages for the line of their table.
    bool fCollectMessages = false;
    std::vector<std::string> fCollectedMessages;
    TRunLog fRunLog;
};

}  // namespace velmora
