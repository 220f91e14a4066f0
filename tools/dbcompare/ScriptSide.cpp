/*
 * Lets either side of the comparison be a .sql script instead of a database, and checks and loads
 * saved scripts for --run-script. TScriptSides gives the comparer a script extractor for each
 * script side, then hooks the comparer's extraction events. Before extraction, a lone script side
 * takes the server version of the database on the other side. After the master is read, a script
 * side without a character set takes the other side's and is read again, and its roles without an
 * owner get the user.
 */
#include "ScriptSide.h"

#include "qorComp_Rol.h"
#include "qorMsgManager.h"
#include "qorUtils.h"

#include <algorithm>

namespace dbcompare {

bool IsScriptFile(const std::string& aName) {
    // The test is on the last four characters, case-insensitively; a name that is only ".sql" does
    // not count.
    return aName.size() > 4 && qor::qorUpperCase(aName.substr(aName.size() - 4)) == ".SQL";
}

bool CheckScriptArguments(const TDbCompareOptions& aOptions, std::string& aError) {
    const TAdminOptions& admin = aOptions.Admin;
    // With a saved script to run, only the first matching conflict is reported.
    if (!aOptions.RunScript.empty()) {
        // Only the gate's --allow-data-loss goes with a saved script: nothing is compared.
        if (aOptions.Execute || aOptions.Check || !aOptions.OutputFile.empty())
            aError = "--run-script takes no --execute, --check or --output";
        else if (admin.Plan || !admin.Data.empty() || !admin.Include.empty() || !admin.Exclude.empty() || admin.Kinds)
            aError = "--run-script takes no --plan, --data, --include, --exclude or --kinds";
        else if (IsScriptFile(aOptions.Target))
            aError = "--run-script needs a database as TARGET, not the script " + aOptions.Target;
        return aError.empty();
    }
    // Rows can only be compared between two databases.
    if (!admin.Data.empty() && (IsScriptFile(aOptions.Master) || IsScriptFile(aOptions.Target))) {
        aError = "--data compares rows: MASTER and TARGET must be databases";
        return false;
    }
    if (aOptions.Execute && IsScriptFile(aOptions.Target)) {
        aError = "a script TARGET cannot be updated: --execute needs a database (" + aOptions.Target + ")";
        return false;
    }
    return true;
}

TScriptSides::TScriptSides(qor::TEngineComponents& aEngine, const TDbCompareOptions& aOptions,
                           TConsoleReport& aReport, const std::string& aUser)
    : fEngine(aEngine), fOptions(aOptions), fReport(aReport), fUser(qor::qorUpperCase(aUser)) {
    if (IsScriptFile(aOptions.Master)) {
        fMaster = NewExtract(aOptions.Master, "ScriptExtract_SOURCE");
        aEngine.aDBComparer.SetExtractorMaster(fMaster.get());
    }
    if (IsScriptFile(aOptions.Target)) {
        fTarget = NewExtract(aOptions.Target, "ScriptExtract_TARGET");
        aEngine.aDBComparer.SetExtractorTarget(fTarget.get());
    }
    // With both sides databases, the comparer gets no hooks.
    if (!fMaster && !fTarget) return;
    // Which words and types a script may use is known before it is read: a Firebird 4 type read
    // as Firebird 3 would be a parse error.
    aEngine.aDBComparer.OnBeforeExtract = [this](qor::TObject*) {
        // A version is taken only when exactly one side is a script; two scripts keep their own.
        if (fMaster && !fTarget) TakeServerVersion(fEngine.DBStructure_SOURCE, fEngine.QORConnectionIBX_TARGET);
        if (fTarget && !fMaster) TakeServerVersion(fEngine.DBStructure_TARGET, fEngine.QORConnectionIBX_SOURCE);
    };
    // The target is read first, the master second: both are known here. What the parser makes
    // of a script depends on the database character set, so a script side that takes it from the
    // other side is read again with it.
    aEngine.aDBComparer.OnAfterExtractMaster = [this](qor::TObject*) {
        // Each call returns at once when that side has no extractor.
        TakeCharSet(fMaster.get(), fEngine.DBStructure_SOURCE, fEngine.DBStructure_TARGET);
        TakeCharSet(fTarget.get(), fEngine.DBStructure_TARGET, fEngine.DBStructure_SOURCE);
        TakeRoleOwner(fMaster.get(), fEngine.DBStructure_SOURCE);
        TakeRoleOwner(fTarget.get(), fEngine.DBStructure_TARGET);
    };
}

void TScriptSides::TakeRoleOwner(qor::TIBScriptExtract* aExtract, qor::TDBStructure& aSide) const {
    if (!aExtract) return;
    // Only roles with an empty owner are set; roles of database sides are never touched because
    // aExtract is null there.
    for (qor::TDbObj* obj : aSide.Objs()->Rol)
        if (auto* role = dynamic_cast<qor::TRolData*>(obj); role && role->OwnName.empty()) role->OwnName = fUser;
}

void TScriptSides::TakeCharSet(qor::TIBScriptExtract* aExtract, qor::TDBStructure& aSide, qor::TDBStructure& aOther) {
    const std::string& other = aOther.IBServerOptions()->DBCharSet();
    // It re-extracts only when the side is a script, has no character set yet, and the other side
    // has one.
    if (!aExtract || !aSide.IBServerOptions()->DBCharSet().empty() || other.empty()) return;
    aSide.IBServerOptions()->SetDBCharSet(other);
    aExtract->ExtractDatabase();
}

void TScriptSides::TakeServerVersion(qor::TDBStructure& aSide, qor::TQORConnectionIBX& aDatabase) {
    // The other database is connected only for this and disconnected at the end; when it cannot
    // connect, the side keeps its version.
    aDatabase.SetConnected(true);
    if (!aDatabase.Connected()) return;  // its extraction says why
    qor::TIBServerOptions& side = *aSide.IBServerOptions();
    // A scratch options object starts from the side's own version and takes the attached ODS
    // numbers, from which AdoptAttachedVersion derives the version copied back.
    qor::TIBServerOptions attached;
    attached.SQLServerVersion = side.SQLServerVersion;
    attached.IBDatabaseOptions.ODSMajorVersion = aDatabase.IBServerOptions().IBDatabaseOptions.ODSMajorVersion;
    attached.IBDatabaseOptions.ODSMinorVersion = aDatabase.IBServerOptions().IBDatabaseOptions.ODSMinorVersion;
    attached.AdoptAttachedVersion();
    side.SQLServerVersion = attached.SQLServerVersion;
    aDatabase.SetConnected(false);
}

std::unique_ptr<qor::TIBScriptExtract> TScriptSides::NewExtract(const std::string& aFile, const char* aName) {
    auto extract = std::make_unique<qor::TIBScriptExtract>();
    extract->Name = aName;
    extract->ShowFullLog = fOptions.Verbose;
    // Errors are always reported; log lines appear only with --verbose.
    extract->OnErrorMessage = [this](qor::TObject*, const std::string& t) { fReport.Error(t); };
    extract->OnLogNextLine = [this](qor::TObject*, const std::string& t) {
        if (fOptions.Verbose) fReport.Line(t);
    };
    extract->SetScriptFileNames({aFile});
    return extract;
}

bool ScriptTargetMatches(const std::vector<std::string>& aScript, const std::vector<std::string>& aHeaderLines) {
    // Every non-empty script line must appear among the header lines; an empty script matches.
    return std::all_of(aScript.begin(), aScript.end(), [&aHeaderLines](const std::string& aLine) {
        return aLine.empty() || std::find(aHeaderLines.begin(), aHeaderLines.end(), aLine) != aHeaderLines.end();
    });
}

bool LoadSavedScript(qor::TEngineComponents& aEngine, const std::string& aFile, TConsoleReport& aReport) {
    qor::TIBSQLExec& exec = aEngine.aIBSQLExec;
    const int reported = aReport.ErrorCount();
    exec.LoadFromFile(aFile);
    // A failure shows as errors reported during the load or as an error held by the executor's
    // message manager.
    if (aReport.ErrorCount() == reported && !exec.MsgManager().IsErr()) return true;
    ReportScriptErrors(exec.MsgManager(), aReport);
    aReport.Line("dbcompare: the script " + aFile + " was not loaded: nothing was executed");
    return false;
}

void ReportScriptErrors(const qor::TMsgManager& aMessages, TConsoleReport& aReport) {
    // The first parse error has been shown with its place; the others follow, each with its line.
    bool first = true;
    for (const auto& msg : aMessages.Messages()) {
        // Only errors tied to a file are listed, and the first of them is skipped since it is
        // already shown.
        if (msg->MsgType != qor::mt_Err || msg->FileName.empty()) continue;
        if (!first) aReport.Error(msg->Msg + " (line " + std::to_string(msg->PosY) + ")");
        first = false;
    }
}

}  // namespace dbcompare
