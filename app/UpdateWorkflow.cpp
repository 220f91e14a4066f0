/*
 * Runs the update steps against the data module's attachments and the engine, reporting through
 * the host's callbacks. Step 1 attaches both databases, refuses other sessions, backs up the
 * target database and the program, and opens the run log. Step 2 compares and saves the update
 * script, and step 3 runs it after asking about data loss. Step 4 compares again, and step 5
 * brings listed tables' data into line with the master. Each step sets the next step's enable
 * flags and calls ControlsChanged. Every log line passes through LogNextLine, which masks the
 * password for both the run log and the host.
 */
#include "UpdateWorkflow.h"

#include "BackupCopy.h"
#include "UpdateText.h"

#include "qorScriptCheck.h"
#include "qorScriptFile.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Creates the backup folder of the working directory when it does not exist.
void EnsureBackupDirectory() {
    std::error_code ec;
    // The error code makes an unreadable path count as missing. Creating the folder then throws,
    // which fails the step in Guarded.
    if (!fs::is_directory(BackupDirectory(), ec)) fs::create_directory(BackupDirectory());
}

// The log's summary of failed statements: the count, then each statement's first line.
std::vector<std::string> FailedStatementLines(const std::vector<std::string>& aFailed) {
    // For example, two failed statements give three lines: the count line, then each statement
    // indented by two spaces.
    std::vector<std::string> lines{"Неуспешни команди: " + std::to_string(aFailed.size())};
    for (const std::string& statement : aFailed) lines.push_back("  " + statement);
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& aLines) {
    std::string text;
    // Lines are joined with a newline between them, with none at the end; an empty list gives an
    // empty string.
    for (const std::string& line : aLines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string Quoted(const std::string& aText) { return "\"" + aText + "\""; }

// The users of the other sessions, in the order attached; a user with several as "NAME (n)".
std::string SessionUsers(const std::vector<std::string>& aUsers) {
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& user : aUsers) {
        // The linear search keeps first-attach order, so users A, B, A give "A (2), B".
        auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == user; });
        if (it == counted.end())
            counted.emplace_back(user, 1);
        else
            ++it->second;
    }
    std::string text;
    for (const auto& [user, count] : counted)
        text += (text.empty() ? "" : ", ") + user + (count > 1 ? " (" + std::to_string(count) + ")" : "");
    return text;
}

}  // namespace

std::string StepSeparator(const std::string& aStepCaption) { return "===== " + aStepCaption + " ====="; }

TUpdateWorkflow::TUpdateWorkflow(const TConnectionSettings& aSettings, TWorkflowHost aHost)
    : fHost(std::move(aHost)), fDM(std::make_unique<TDM>(aSettings)) {
    qor::TUpdateEngineEvents events;
    events.LogNextLine = [this](qor::TObject* aSender, const std::string& aText) { LogNextLine(aSender, aText); };
    events.ProgressUpdate = [this](qor::TObject* aSender, int aValue, int aMax) {
        ProgressUpdate(aSender, aValue, aMax);
    };
    // The engine's log and progress events come back into this workflow, which forwards them to
    // the host.
    fEngine = NewUpdateEngine(*fDM, events);
}

// The engine goes first: its connections refer to the data module's attachments.
TUpdateWorkflow::~TUpdateWorkflow() { fEngine.reset(); }

void TUpdateWorkflow::LogNextLine(qor::TObject*, const std::string& LogText) {
    const std::string line = qor::qorMaskPassword(LogText, Settings().Password);
    // Once anything has been logged, each later step opens with a separator line.
    fLogged = true;
    // Until step 1 opens the log file, the run log holds lines in memory and writes them when the
    // file opens.
    fRunLog.Append(line);
    if (fHost.AppendLog) fHost.AppendLog(line);
}

void TUpdateWorkflow::RecordMessage(const std::string& aText) {
    // During step 5 a table's messages are held back until its result line is logged, so they
    // follow that line.
    if (fCollectMessages) {
        fCollectedMessages.push_back(aText);
        return;
    }
    // A message of several lines is several log lines.
    for (const std::string& line : qor::qorSplitLines(aText))
        if (!line.empty()) LogNextLine(this, line);
}

void TUpdateWorkflow::StartStep(const std::string& aCaption) {
    // The first step of a run gets no separator; later steps get one in both the run log and the
    // host.
    const std::string separator = fLogged ? StepSeparator(aCaption) : std::string();
    if (!separator.empty()) fRunLog.Append(separator);
    if (fHost.StepStarted) fHost.StepStarted(separator);
}

void TUpdateWorkflow::ProgressUpdate(qor::TObject*, int Value, int MaxValue) {
    if (fHost.Progress) fHost.Progress(Value, MaxValue);
}

void TUpdateWorkflow::SetScriptPane(const std::vector<std::string>& aLines) {
    if (fHost.ScriptPane) fHost.ScriptPane(aLines);
}

void TUpdateWorkflow::ControlsChanged() {
    if (fHost.ControlsChanged) fHost.ControlsChanged();
}

qor::TUpdateEngine& TUpdateWorkflow::Engine() { return *fEngine; }

void TUpdateWorkflow::Attach(qor::TIBDatabase& aDatabase, const std::string& aWhich) {
    try {
        aDatabase.Open();
    } catch (const std::exception& e) {
        // The rethrown error names which database was being opened, its connection string, the
        // user and where the credentials came from, followed by the original message.
        throw std::runtime_error("Неуспешно свързване с " + aWhich + " " + Quoted(aDatabase.DatabaseName) +
                                 " като потребител " + Settings().UserName + " (" + CredentialSourceText(Settings()) +
                                 "): " + e.what());
    }
}

void TUpdateWorkflow::RefuseOtherSessions() {
    TDM& dm = DM();
    const bool attached = dm.IBD_TARGET.Connected();
    // The target is attached and detached here only when it was not already attached, so the
    // caller's attachment state is left as it was.
    if (!attached) Attach(dm.IBD_TARGET, "target");
    std::vector<std::string> users = dm.IBDI_TARGET.UserNames();
    if (!attached) dm.IBD_TARGET.Close();
    // One of the entries is this tool's own attachment; any other is a workstation still in.
    auto own = std::find_if(users.begin(), users.end(),
                            [&](const std::string& aUser) { return qor::qorSameText(aUser, Settings().UserName); });
    // The first case-insensitive match of the tool's user is dropped as its own entry, or the
    // first entry when nothing matches. For example, users U, ANNA, ANNA as user u leave "ANNA
    // (2)" and fail the step.
    if (own == users.end() && !users.empty()) own = users.begin();
    if (own != users.end()) users.erase(own);
    if (!users.empty()) throw std::runtime_error("Има активни клиентски сесии към Velmora: " + SessionUsers(users));
}

bool TUpdateWorkflow::Guarded(const std::function<void()>& aStep) {
    try {
        aStep();
        return true;
    } catch (const std::exception& e) {
        // The caller gets a masked reason, while the logged copy is masked by LogNextLine.
        fFailureReason = qor::qorMaskPassword(e.what(), Settings().Password);
        LogNextLine(this, e.what());
        return false;
    }
}

void TUpdateWorkflow::BackUp(const std::string& aSource, const std::string& aDestination,
                             const std::string& aConfirmation) {
    // An empty cause from the copy counts as success; any other cause becomes the step's failure.
    const std::string cause = CopyVerified(aSource, aDestination);
    if (!cause.empty())
        throw std::runtime_error("Неуспешно архивиране на \"" + aSource + "\" в \"" + aDestination + "\": " + cause);
    LogNextLine(this, aConfirmation);
}

bool TUpdateWorkflow::ReportFailedStatements(bool aExecuted, std::vector<std::string>& aFailed) {
    // Failures are appended, not assigned, so step 5 can gather every table's failed statements in
    // one list.
    const std::vector<std::string> failed = Engine().FailedStatements();
    aFailed.insert(aFailed.end(), failed.begin(), failed.end());
    // An error outside the statements (the final commit, the attachment) also fails the run.
    if (!aExecuted && failed.empty()) aFailed.push_back("Изпълнението на скрипта завърши с грешка");
    // Returns true only for a successful run with no failed statement. A failed run that lists no
    // statements adds one generic line and returns false.
    return aExecuted && failed.empty();
}

bool TUpdateWorkflow::Load() {
    fFailureReason.clear();
    StartStep("1. Зареди");
    // The server field and selector are locked for the step and unlocked again only if it fails.
    fControls.eServer = false;
    fControls.cbDatabase = false;
    ControlsChanged();
    // What the administrator should mend in the settings is said before anything is attached.
    for (const std::string& warning : Settings().Warnings) LogNextLine(this, warning);
    const bool loaded = Guarded([this] {
        // An empty server is accepted, and the connection strings then use the local address.
        if (!Server.empty() && !IsValidServerName(Server))
            throw std::runtime_error("Невалидно име на сървър: \"" + Server + "\"");
        TDM& dm = DM();
        // Both attachments are closed first, so a retried step 1 re-attaches under the current
        // names.
        dm.IBD_SOURCE.Close();
        dm.IBD_TARGET.Close();
        const std::string directory = WorkingDirectory();
        dm.IBD_SOURCE.DatabaseName = SourceDatabaseName(Server, DatabaseSelection, directory, sSourceDB);
        Attach(dm.IBD_SOURCE, "master");
        LogNextLine(this, "<Source> " + dm.IBD_SOURCE.DatabaseName);
        dm.IBD_TARGET.DatabaseName = TargetDatabaseName(Server, DatabaseSelection, directory, sTargetDB);
        Attach(dm.IBD_TARGET, "target");
        LogNextLine(this, "<Target> " + dm.IBD_TARGET.DatabaseName);

        RefuseOtherSessions();
        // Other sessions are checked while the target is attached, then the target is detached
        // before its file is copied.
        dm.IBD_TARGET.Close();

        EnsureBackupDirectory();
        // A backup name already taken gets a new one: only a copy made now is a backup.
        const std::string stamp = TimeStampNow();
        // With UnusedFileName, a second step 1 within the same second keeps both sets of backups.
        const std::string database = UnusedFileName(DatabaseBackupName(sTargetDB, stamp));
        const std::string program = UnusedFileName(ProgramBackupName(sProgramName, TimeStampNow()));
        // A failed copy throws before the log is opened, so this step's lines stay pending in
        // memory.
        BackUp(sTargetDB, database, "< Database backup. >");
        BackUp(sProgramName + ".exe", program, "< Program backup. >");
        // The backup name is kept for step 3's data-loss question.
        fDatabaseBackup = database;
        // From here on every log line is also kept on disk, those of this step first.
        fRunLog.Open(RunLogName(stamp));

        // The target is attached again for the steps that follow.
        Attach(dm.IBD_TARGET, "target");
        LogNextLine(this, "Архиви: " + Quoted(database) + ", " + Quoted(program) + "; дневник: " +
                              Quoted(fRunLog.FileName()));
        fControls.CompareBtn = true;
        fControls.ConnectBtn = false;
    });
    if (!loaded) {
        fControls.eServer = true;
        fControls.cbDatabase = true;
    }
    ControlsChanged();
    return loaded;
}

bool TUpdateWorkflow::CompareAndSave(bool aUpdate) {
    fFailureReason.clear();
    // These are cleared first, so a failed comparison leaves no script name or data-loss list from
    // an earlier run.
    fLastScriptName.clear();
    fDataAtStake.clear();
    SetScriptPane({});
    const bool compared = Guarded([this, aUpdate] {
        // Without both databases read there is no update script to save or to execute.
        if (!Engine().ExtractAndCompareDatabases()) throw std::runtime_error("< Compare error. >");
        const std::vector<std::string> script = Engine().GetScript();
        SetScriptPane(script);
        EnsureBackupDirectory();
        const std::string name = UpdateScriptName(TimeStampNow());
        // The saved copy is built from the same lines with the password passed along. The name is
        // recorded only after saving returns.
        qor::SaveScriptFile(name, qor::ScriptLinesToSave(script, Settings().Password));
        fLastScriptName = name;
        // The pane is filled, then emptied once the script is saved.
        SetScriptPane({});
        LogNextLine(this, "< Compare finished. >");
        if (aUpdate) {
            // What the update would cost: every warning of the comparison, and each statement that
            // would lose stored data with its table and rows (step 3 asks before running those).
            const std::vector<std::string> warnings = Engine().ComparisonWarnings();
            for (const std::string& warning : warnings) LogNextLine(this, "Предупреждение: " + warning);
            // The list is kept until step 3, which asks before running only when it is not empty.
            fDataAtStake = Engine().DataAtStake();
            if (fDataAtStake.empty()) LogNextLine(this, "Загуба на данни: няма");
            for (const std::string& line : fDataAtStake) LogNextLine(this, "Загуба на данни: " + line);
            LogNextLine(this, "Скрипт за обновяване: " + Quoted(name) + ", команди: " +
                                  std::to_string(Engine().ChangingStatements()) +
                                  ", със загуба на данни: " + std::to_string(fDataAtStake.size()) +
                                  ", предупреждения: " + std::to_string(warnings.size()));
        }
        // Step 4 also goes through here, and Check disables the update button again afterwards.
        fControls.CompareBtn = false;
        fControls.UpdateBtn = true;
    });
    ControlsChanged();
    return compared;
}

bool TUpdateWorkflow::Compare() {
    StartStep("2. Сравни");
    return CompareAndSave(true);
}

bool TUpdateWorkflow::Execute() {
    StartStep("3. Изпълни");
    // The flag is reset on each run, so a refusal is reported only for this run.
    fDataLossRefused = false;
    bool ran = false;
    // ran tells a finished execution from an early return inside the guard. A refused script makes
    // Guarded return true but Execute return false.
    const bool executed = Guarded([this, &ran] {
        fFailureReason.clear();
        // A workstation that came in after step 1 must not see its tables change under it.
        RefuseOtherSessions();
        if (!fDataAtStake.empty()) {
            std::string question = "Скриптът ще загуби съхранени данни:";
            for (const std::string& line : fDataAtStake) question += "\n" + line;
            question += "\n\nАрхив на базата от стъпка 1: " + fDatabaseBackup + "\nДа се изпълни ли скриптът?";
            // With no confirm handler, the script is refused just as with a no.
            if (!fHost.ConfirmDataLoss || !fHost.ConfirmDataLoss(question)) {
                fDataLossRefused = true;
                fFailureReason = "Скриптът ще загуби съхранени данни:\n" + JoinedLines(fDataAtStake);
                LogNextLine(this, "Скриптът не е изпълнен: загубата на данни не е потвърдена");
                return;
            }
            LogNextLine(this, "Загубата на данни е потвърдена (" + std::to_string(fDataAtStake.size()) + " команди)");
        }
        // Counted before execution, because the executed count below is derived from it.
        const int statements = Engine().ChangingStatements();
        // Each failure is logged by the executor as it happens; the step ends with the summary.
        const bool succeeded = Engine().ExecuteScript();
        ran = true;
        std::vector<std::string> failed;
        // fStatementsFailed outlives the step, so a run that finished with failed statements, for
        // which Execute still returns true, can be told apart.
        fStatementsFailed = !ReportFailedStatements(succeeded, failed);
        if (fStatementsFailed) {
            const std::vector<std::string> lines = FailedStatementLines(failed);
            for (const std::string& line : lines) LogNextLine(this, line);
            fFailureReason = JoinedLines(lines);
        }
        const int failedCount = static_cast<int>(Engine().FailedStatements().size());
        // A run that broke off outside the statements (the attachment, the final commit) does
        // not say how far it came.
        const std::string executedCount =
            succeeded || failedCount > 0 ? std::to_string(std::max(0, statements - failedCount)) : "?";
        LogNextLine(this, "Изпълнени команди: " + executedCount + " от " + std::to_string(statements) +
                              ", неуспешни: " + std::to_string(failedCount));
        // Step 4 is enabled even after failed statements, so it can show what still differs.
        fControls.UpdateBtn = false;
        fControls.CheckBtn = true;
    });
    ControlsChanged();
    return executed && ran;
}

bool TUpdateWorkflow::Check() {
    StartStep("4. Провери");
    // Reuses step 2's comparison and script saving without the data-loss summary, and disables the
    // update button that comparison enabled.
    const bool compared = CompareAndSave(false);
    fControls.UpdateBtn = false;
    bool upToDate = false;
    // A comparison that failed proves nothing: its error lines stay in the log.
    if (compared) {
        SetScriptPane({});
        const std::vector<std::string> script = Engine().GetScript();
        SetScriptPane(script);
        const std::string text = qor::qorJoinLines(script);
        SetScriptPane({});
        // The target matches when the fresh script holds nothing but the engine's header.
        upToDate = qor::ScriptHoldsOnlyHeader(text, Engine().GetScriptHeader());
    }
    LogNextLine(this, upToDate ? "< Check finished. >" : "< Check error. >");
    std::string summary;
    if (upToDate) {
        summary = sTargetDB + " съответства на " + sSourceDB;
    } else if (compared) {
        // What still differs is in the script the check saved.
        summary = sTargetDB + " се различава от " + sSourceDB + ": скриптът на проверката " +
                  Quoted(fLastScriptName) + ", команди: " + std::to_string(Engine().ChangingStatements());
        fFailureReason = summary;
    } else {
        summary = "Не е известно дали " + sTargetDB + " съответства на " + sSourceDB + ": сравнението не завърши";
        fFailureReason = summary;
    }
    LogNextLine(this, summary);
    // Step 5 is enabled whatever the outcome.
    fControls.CheckBtn = false;
    fControls.btnDataCompare = true;
    ControlsChanged();
    return upToDate;
}

bool TUpdateWorkflow::Lists() {
    StartStep("5. Списъци");
    fStatementsFailed = false;
    fFailureReason.clear();
    try {
        // Another session fails step 5 before any table is touched, and leaves its button enabled
        // for another try.
        RefuseOtherSessions();
    } catch (const std::exception& e) {
        fStatementsFailed = true;
        fFailureReason = qor::qorMaskPassword(e.what(), Settings().Password);
        LogNextLine(this, e.what());
        return false;
    }
    std::vector<std::string> failed, reasons, kept;
    int brought = 0;
    // ended turns false only when SyncData throws. Tables that were not compared or not executed
    // only count as kept.
    bool ended = true;
    std::string current;  // the table in hand, until its line is logged
    // A table's line, then the data comparer's messages about it, each logged once.
    auto tableDone = [&](const std::string& aLine, bool aBrought) {
        // Collection stops first, so the table's line and then its buffered messages reach the
        // log.
        fCollectMessages = false;
        LogNextLine(this, aLine);
        for (const std::string& message : fCollectedMessages)
            for (const std::string& messageLine : qor::qorSplitLines(message))
                if (!messageLine.empty()) LogNextLine(this, "  " + messageLine);
        if (aBrought) {
            ++brought;
        } else {
            fStatementsFailed = true;
            reasons.push_back(qor::qorMaskPassword(aLine, Settings().Password));
            kept.push_back(current);
        }
        current.clear();
    };
    // What the data comparer could not compare it has reported; what it could is executed when
    // the whole table was compared, its statements as one transaction.
    qor::TDataSyncOptions sync;
    sync.Execute = true;
    sync.ExecuteUnchanged = true;
    sync.ExecuteOnlyWhollyCompared = true;
    // Each table starts with the script pane cleared and the comparer's messages buffered until
    // tableDone.
    sync.OnTableStart = [&](const std::string& aTable) {
        SetScriptPane({});
        current = aTable;
        fCollectMessages = true;
        fCollectedMessages.clear();
    };
    sync.OnTableCompared = [&](const qor::TTableSyncResult& aTable) {
        // A table not wholly compared is reported as kept at once.
        if (!aTable.Complete) tableDone("Таблица " + aTable.Table + ": данните не са сравнени, оставена без промяна", false);
    };
    sync.OnTableExecuted = [&](const qor::TTableSyncResult& aTable) {
        const std::size_t before = failed.size();
        // before marks where this table's failures begin in the shared list. For example, 3 before
        // and 5 after means 2 for this table.
        if (ReportFailedStatements(aTable.Executed, failed))
            tableDone("Таблица " + aTable.Table + ": данните са приведени към " + sSourceDB, true);
        else
            tableDone("Таблица " + aTable.Table + ": оставена без промяна (неуспешни команди: " +
                          std::to_string(failed.size() - before) + ")",
                      false);
    };
    std::vector<qor::TDataSyncTable> tables;
    for (const std::string& table : ListTables) tables.push_back({table, {}});
    try {
        Engine().SyncData(tables, sync);
    } catch (const std::exception& e) {
        // An error raised here ends the step at the table in hand.
        tableDone("Таблица " + current + ": оставена без промяна (" + e.what() + ")", false);
        ended = false;
    }
    if (!failed.empty()) {
        const std::vector<std::string> lines = FailedStatementLines(failed);
        for (const std::string& line : lines) LogNextLine(this, line);
        // The count line is skipped, because reasons takes only the failed statements themselves.
        reasons.insert(reasons.end(), lines.begin() + 1, lines.end());
    }
    // For example, with 5 listed tables, 4 brought over and one kept, the line reads 4 of 5
    // followed by the kept table's name.
    std::string summary = "Таблици, приведени към " + sSourceDB + ": " + std::to_string(brought) + " от " +
                          std::to_string(ListTables.size());
    if (!kept.empty()) {
        summary += "; оставени без промяна: ";
        for (std::size_t i = 0; i < kept.size(); ++i) summary += (i ? ", " : "") + kept[i];
    }
    if (!ended) summary += "; стъпката спря";
    LogNextLine(this, summary);
    fFailureReason = JoinedLines(reasons);
    // An interrupted step keeps its button enabled so it can be run again.
    if (ended) fControls.btnDataCompare = false;
    ControlsChanged();
    return ended;
}

void TUpdateWorkflow::ExecuteAgain() {
    // Runs the engine's current script again with no guard or summary, then disables the step's
    // button.
    Engine().ExecuteScript();
    fControls.btndataUpdate = false;
    ControlsChanged();
}

void TUpdateWorkflow::ControlViewCheck() {
    TDM& dm = DM();
    try {
        // The utility attachment reuses the target's connection string, as set by step 1.
        dm.IBD.DatabaseName = dm.IBD_TARGET.DatabaseName;
        dm.IBD.Open();
        if (!dm.IBT.InTransaction()) dm.IBT.StartTransaction();
        dm.IBSQL.SQL().SetText("SELECT * FROM KLI2REG_CHECK");
        dm.IBSQL.Prepare();
        dm.IBSQL.ExecQuery();
        long long rows = 0;
        while (dm.IBSQL.Next()) ++rows;
        dm.IBT.CommitRetaining();
        // This goes to the message handler the window installed, which records the text through
        // the workflow and shows it.
        qor::ShowMessage("KLI2REG_CHECK\rБрой некоректни записи: " + std::to_string(rows));
    } catch (const std::exception&) {
        // Errors are not reported. A transaction left open is rolled back, and a failing rollback
        // is ignored.
        try {
            if (dm.IBT.InTransaction()) dm.IBT.Rollback();
        } catch (const std::exception&) {
        }
    }
    // The statement and attachment are released whether or not the query succeeded.
    try {
        dm.IBSQL.Close();
        dm.IBSQL.FreeHandle();
        dm.IBD.Close();
    } catch (const std::exception&) {
    }
}

void TUpdateWorkflow::SelectDatabase(const std::string& aText) {
    sTargetDB = aText;
    // A '3' anywhere in the name selects the second master and drops every '3' from the program
    // name. For example, "Data3.fdb" gives source "Source3.fdb" and program "Data", and "Data.fdb"
    // gives "Source.fdb" and "Data".
    if (aText.find('3') == std::string::npos) {
        sSourceDB = "Source.fdb";
        sProgramName = StrReplaceAll(aText, ".fdb", "");
    } else {
        sSourceDB = "Source3.fdb";
        sProgramName = StrReplaceAll(StrReplaceAll(aText, "3", ""), ".fdb", "");
    }
}

}  // namespace velmora
