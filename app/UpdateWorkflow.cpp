#include "UpdateWorkflow.h"

#include "BackupCopy.h"
#include "UpdateText.h"

#include "qorScriptCheck.h"
#include "qorScriptFile.h"
#include "qorStatement.h"

#include <filesystem>
#include <stdexcept>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Creates the backup folder of the working directory when it does not exist.
void EnsureBackupDirectory() {
    std::error_code ec;
    if (!fs::is_directory(BackupDirectory(), ec)) fs::create_directory(BackupDirectory());
}

// The log's summary of failed statements: the count, then each statement's first line.
std::vector<std::string> FailedStatementLines(const std::vector<std::string>& aFailed) {
    std::vector<std::string> lines{"Неуспешни команди: " + std::to_string(aFailed.size())};
    for (const std::string& statement : aFailed) lines.push_back("  " + statement);
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& aLines) {
    std::string text;
    for (const std::string& line : aLines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

TUpdateWorkflow::TUpdateWorkflow(const TConnectionSettings& aSettings, TWorkflowHost aHost)
    : fHost(std::move(aHost)), fDM(std::make_unique<TDM>(aSettings)) {
    qor::TUpdateEngineEvents events;
    events.LogNextLine = [this](qor::TObject* aSender, const std::string& aText) { LogNextLine(aSender, aText); };
    events.ProgressUpdate = [this](qor::TObject* aSender, int aValue, int aMax) {
        ProgressUpdate(aSender, aValue, aMax);
    };
    fEngine = NewUpdateEngine(*fDM, events);
}

// The engine goes first: its connections refer to the data module's attachments.
TUpdateWorkflow::~TUpdateWorkflow() { fEngine.reset(); }

void TUpdateWorkflow::LogNextLine(qor::TObject*, const std::string& LogText) {
    const std::string line = qor::qorMaskPassword(LogText, Settings().Password);
    fRunLog.Append(line);
    if (fHost.AppendLog) fHost.AppendLog(line);
}

void TUpdateWorkflow::RecordMessage(const std::string& aText) {
    fRunLog.Append(qor::qorMaskPassword(aText, Settings().Password));
}

void TUpdateWorkflow::ProgressUpdate(qor::TObject*, int Value, int MaxValue) {
    if (fHost.Progress) fHost.Progress(Value, MaxValue);
}

void TUpdateWorkflow::ClearLog() {
    if (fHost.ClearLog) fHost.ClearLog();
}

void TUpdateWorkflow::SetScriptPane(const std::vector<std::string>& aLines) {
    if (fHost.ScriptPane) fHost.ScriptPane(aLines);
}

void TUpdateWorkflow::ControlsChanged() {
    if (fHost.ControlsChanged) fHost.ControlsChanged();
}

qor::TUpdateEngine& TUpdateWorkflow::Engine() { return *fEngine; }

bool TUpdateWorkflow::Guarded(const std::function<void()>& aStep) {
    try {
        aStep();
        return true;
    } catch (const std::exception& e) {
        fFailureReason = qor::qorMaskPassword(e.what(), Settings().Password);
        LogNextLine(this, e.what());
        return false;
    }
}

void TUpdateWorkflow::BackUp(const std::string& aSource, const std::string& aDestination,
                             const std::string& aConfirmation) {
    const std::string cause = CopyVerified(aSource, aDestination);
    if (!cause.empty())
        throw std::runtime_error("Неуспешно архивиране на \"" + aSource + "\" в \"" + aDestination + "\": " + cause);
    LogNextLine(this, aConfirmation);
}

bool TUpdateWorkflow::ReportFailedStatements(bool aExecuted, std::vector<std::string>& aFailed) {
    const std::vector<std::string> failed = Engine().FailedStatements();
    aFailed.insert(aFailed.end(), failed.begin(), failed.end());
    // An error outside the statements (the final commit, the attachment) also fails the run.
    if (!aExecuted && failed.empty()) aFailed.push_back("Изпълнението на скрипта завърши с грешка");
    return aExecuted && failed.empty();
}

bool TUpdateWorkflow::Load() {
    fFailureReason.clear();
    ClearLog();
    fControls.eServer = false;
    fControls.cbDatabase = false;
    ControlsChanged();
    const bool loaded = Guarded([this] {
        if (!Server.empty() && !IsValidServerName(Server))
            throw std::runtime_error("Невалидно име на сървър: \"" + Server + "\"");
        TDM& dm = DM();
        dm.IBD_SOURCE.Close();
        dm.IBD_TARGET.Close();
        const std::string directory = WorkingDirectory();
        dm.IBD_SOURCE.DatabaseName = SourceDatabaseName(Server, DatabaseSelection, directory, sSourceDB);
        dm.IBD_SOURCE.Open();
        LogNextLine(this, "<Source> " + dm.IBD_SOURCE.DatabaseName);
        dm.IBD_TARGET.DatabaseName = TargetDatabaseName(Server, DatabaseSelection, directory, sTargetDB);
        dm.IBD_TARGET.Open();
        LogNextLine(this, "<Target> " + dm.IBD_TARGET.DatabaseName);

        // Our own attachment is one of the entries; any other means a workstation is still in.
        if (dm.IBDI_TARGET.UserNames().size() > 1) throw std::runtime_error("Има активни клиентски сесии към Velmora");
        dm.IBD_TARGET.Close();

        EnsureBackupDirectory();
        // A backup name already taken gets a new one: only a copy made now is a backup.
        const std::string stamp = TimeStampNow();
        BackUp(sTargetDB, UnusedFileName(DatabaseBackupName(sTargetDB, stamp)), "< Database backup. >");
        BackUp(sProgramName + ".exe", UnusedFileName(ProgramBackupName(sProgramName, TimeStampNow())),
               "< Program backup. >");
        // From here on every log line is also kept on disk, those of this step first.
        fRunLog.Open(RunLogName(stamp));

        dm.IBD_TARGET.Open();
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

bool TUpdateWorkflow::Compare() {
    fFailureReason.clear();
    fLastScriptName.clear();
    ClearLog();
    SetScriptPane({});
    const bool compared = Guarded([this] {
        // Without both databases read there is no update script to save or to execute.
        if (!Engine().ExtractAndCompareDatabases()) throw std::runtime_error("< Compare error. >");
        const std::vector<std::string> script = Engine().GetScript();
        SetScriptPane(script);
        EnsureBackupDirectory();
        // The rendered script shows a placeholder for the password; masking the saved lines as
        // well keeps the password out of the file whatever a statement holds.
        std::vector<std::string> saved;
        saved.reserve(script.size());
        for (const std::string& line : script) saved.push_back(qor::qorMaskPassword(line, Settings().Password));
        const std::string name = UpdateScriptName(TimeStampNow());
        qor::SaveScriptFile(name, saved);
        fLastScriptName = name;
        SetScriptPane({});
        LogNextLine(this, "< Compare finished. >");
        fControls.CompareBtn = false;
        fControls.UpdateBtn = true;
    });
    ControlsChanged();
    return compared;
}

bool TUpdateWorkflow::Execute() {
    const bool executed = Guarded([this] {
        ClearLog();
        fFailureReason.clear();
        // Each failure is logged by the executor as it happens; the step ends with the summary.
        const bool ran = Engine().ExecuteScript();
        std::vector<std::string> failed;
        fStatementsFailed = !ReportFailedStatements(ran, failed);
        if (fStatementsFailed) {
            const std::vector<std::string> lines = FailedStatementLines(failed);
            for (const std::string& line : lines) LogNextLine(this, line);
            fFailureReason = JoinedLines(lines);
        }
        fControls.UpdateBtn = false;
        fControls.CheckBtn = true;
    });
    ControlsChanged();
    return executed;
}

bool TUpdateWorkflow::Check() {
    const bool compared = Compare();
    fControls.UpdateBtn = false;
    bool upToDate = false;
    // A comparison that failed proves nothing: its error lines stay in the log.
    if (compared) {
        ClearLog();
        SetScriptPane({});
        const std::vector<std::string> script = Engine().GetScript();
        SetScriptPane(script);
        const std::string text = qor::qorJoinLines(script);
        SetScriptPane({});
        upToDate = qor::ScriptHoldsOnlyHeader(text, Engine().GetScriptHeader());
    }
    LogNextLine(this, upToDate ? "< Check finished. >" : "< Check error. >");
    if (compared && !upToDate) {
        // What still differs is in the script the check saved.
        const std::string saved = "Скриптът на проверката: \"" + fLastScriptName + "\", команди: " +
                                  std::to_string(Engine().ChangingStatements());
        LogNextLine(this, saved);
        fFailureReason = saved;
    }
    fControls.CheckBtn = false;
    fControls.btnDataCompare = true;
    ControlsChanged();
    return upToDate;
}

void TUpdateWorkflow::Lists() {
    Engine().ClearStatements();
    fStatementsFailed = false;
    fFailureReason.clear();
    std::vector<std::string> failed, reasons;
    for (const std::string& table : ListTables) {
        SetScriptPane({});
        // What the data comparer could not compare it has reported; what it could is executed,
        // the table's statements as one transaction.
        const bool compared = Engine().CompareData(table);
        if (!compared || Engine().DataCompareErrors() > 0) {
            fStatementsFailed = true;
            const std::string line = "Таблица " + table + ": данните не са сравнени" + (compared ? " изцяло" : "");
            LogNextLine(this, line);
            reasons.push_back(line);
        }
        if (!compared) continue;
        const std::size_t before = failed.size();
        const bool executed = ReportFailedStatements(Engine().ExecuteScript(true), failed);
        if (executed) {
            LogNextLine(this, "Таблица " + table + ": данните са приведени към " + sSourceDB);
        } else {
            fStatementsFailed = true;
            const std::string line = "Таблица " + table + ": оставена без промяна (неуспешни команди: " +
                                     std::to_string(failed.size() - before) + ")";
            LogNextLine(this, line);
            reasons.push_back(line);
        }
    }
    if (!failed.empty()) {
        const std::vector<std::string> lines = FailedStatementLines(failed);
        for (const std::string& line : lines) LogNextLine(this, line);
        reasons.insert(reasons.end(), lines.begin() + 1, lines.end());
    }
    fFailureReason = JoinedLines(reasons);
    fControls.btnDataCompare = false;
    ControlsChanged();
}

void TUpdateWorkflow::ExecuteAgain() {
    Engine().ExecuteScript();
    fControls.btndataUpdate = false;
    ControlsChanged();
}

void TUpdateWorkflow::ControlViewCheck() {
    TDM& dm = DM();
    try {
        dm.IBD.DatabaseName = dm.IBD_TARGET.DatabaseName;
        dm.IBD.Open();
        if (!dm.IBT.InTransaction()) dm.IBT.StartTransaction();
        dm.IBSQL.SQL().SetText("SELECT * FROM KLI2REG_CHECK");
        dm.IBSQL.Prepare();
        dm.IBSQL.ExecQuery();
        long long rows = 0;
        while (dm.IBSQL.Next()) ++rows;
        dm.IBT.CommitRetaining();
        qor::ShowMessage("KLI2REG_CHECK\rБрой некоректни записи: " + std::to_string(rows));
    } catch (const std::exception&) {
        try {
            if (dm.IBT.InTransaction()) dm.IBT.Rollback();
        } catch (const std::exception&) {
        }
    }
    try {
        dm.IBSQL.Close();
        dm.IBSQL.FreeHandle();
        dm.IBD.Close();
    } catch (const std::exception&) {
    }
}

void TUpdateWorkflow::SelectDatabase(const std::string& aText) {
    sTargetDB = aText;
    if (aText.find('3') == std::string::npos) {
        sSourceDB = "Source.fdb";
        sProgramName = StrReplaceAll(aText, ".fdb", "");
    } else {
        sSourceDB = "Source3.fdb";
        sProgramName = StrReplaceAll(StrReplaceAll(aText, "3", ""), ".fdb", "");
    }
}

}  // namespace velmora
