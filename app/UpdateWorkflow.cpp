#include "UpdateWorkflow.h"

#include "UpdateText.h"

#include "qorEncoding.h"
#include "qorScriptCheck.h"
#include "qorStatement.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Creates the backup folder of the working directory when it does not exist.
void EnsureBackupDirectory() {
    std::error_code ec;
    if (!fs::is_directory(BackupDirectory(), ec)) fs::create_directory(BackupDirectory());
}

// Copies a file unless the destination exists; true when the destination exists afterwards
// (a failed copy is reported only by the missing confirmation line).
bool BackupCopy(const std::string& aSource, const std::string& aDestination) {
    std::error_code ec;
    fs::copy_file(aSource, aDestination, fs::copy_options::none, ec);
    return fs::exists(aDestination, ec);
}

void SaveLines(const std::string& aFileName, const std::vector<std::string>& aLines) {
    std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create file \"" + fs::absolute(aFileName).string() + "\".");
    // In the 8-bit code page of the engine's other script files (the data script's too).
    out << qor::TqorEncoding::qorGetBytes(qor::qorJoinLines(aLines), qor::encDefault);
    out.close();
    if (!out) throw std::runtime_error("Cannot write file \"" + fs::absolute(aFileName).string() + "\".");
}

}  // namespace

TUpdateWorkflow::TUpdateWorkflow(const TConnectionSettings& aSettings, TWorkflowHost aHost)
    : fHost(std::move(aHost)), fDM(std::make_unique<TDM>(aSettings)) {
    TUpdateEngineEvents events;
    events.LogNextLine = [this](qor::TObject* aSender, const std::string& aText) { LogNextLine(aSender, aText); };
    events.ProgressUpdate = [this](qor::TObject* aSender, int aValue, int aMax) {
        ProgressUpdate(aSender, aValue, aMax);
    };
    fEngine = NewUpdateEngine(*fDM, events);
}

// The engine goes first: its connections refer to the data module's attachments.
TUpdateWorkflow::~TUpdateWorkflow() { fEngine.reset(); }

void TUpdateWorkflow::LogNextLine(qor::TObject*, const std::string& LogText) {
    if (fHost.AppendLog) fHost.AppendLog(qor::qorMaskPassword(LogText, Settings().Password));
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

TUpdateEngine& TUpdateWorkflow::Engine() { return *fEngine; }

bool TUpdateWorkflow::Guarded(const std::function<void()>& aStep) {
    try {
        aStep();
        return true;
    } catch (const std::exception& e) {
        LogNextLine(this, e.what());
        return false;
    }
}

bool TUpdateWorkflow::Load() {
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
        if (BackupCopy(sTargetDB, DatabaseBackupName(sTargetDB, TimeStampNow())))
            LogNextLine(this, "< Database backup. >");
        if (BackupCopy(sProgramName + ".exe", ProgramBackupName(sProgramName, TimeStampNow())))
            LogNextLine(this, "< Program backup. >");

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
        SaveLines(UpdateScriptName(TimeStampNow()), saved);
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
        fStatementsFailed = !Engine().ExecuteScript();  // each failed statement is logged by the executor
        fControls.UpdateBtn = false;
        fControls.CheckBtn = true;
    });
    ControlsChanged();
    return executed;
}

bool TUpdateWorkflow::Check() {
    Compare();
    fControls.UpdateBtn = false;
    ClearLog();
    SetScriptPane({});
    const std::vector<std::string> script = Engine().GetScript();
    SetScriptPane(script);
    const std::string text = qor::qorJoinLines(script);
    SetScriptPane({});
    const bool upToDate = qor::ScriptHoldsOnlyHeader(text, Engine().GetScriptHeader());
    LogNextLine(this, upToDate ? "< Check finished. >" : "< Check error. >");
    fControls.CheckBtn = false;
    fControls.btnDataCompare = true;
    ControlsChanged();
    return upToDate;
}

void TUpdateWorkflow::Lists() {
    Engine().ClearStatements();
    fStatementsFailed = false;
    for (const std::string& table : ListTables) {
        SetScriptPane({});
        // What the data comparer could not compare it has reported; what it could is executed.
        const bool compared = Engine().CompareData(table);
        if (!compared || Engine().DataCompareErrors() > 0) fStatementsFailed = true;
        if (compared && !Engine().ExecuteScript()) fStatementsFailed = true;
    }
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
