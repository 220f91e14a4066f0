// Loading a script file into the Firebird executor's statement list: the script parser cuts the
// text into statements and names their kinds; what it reads without naming is kept as written,
// so that nothing of the script is lost on the way to the server.
#include "qorIBSQLExec.h"

#include "qorIBScriptParser.h"
#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

std::unique_ptr<TIbParser> TIBSQLExec::CreateParser() { return NewIBScriptParser(); }

void TIBSQLExec::AddNotReported(const std::string& aText) {
    const std::string text = qorTrim(aText);
    const std::size_t end = text.find_first_of(" \t\r\n(");
    const std::string firstWord = qorUpperCase(text.substr(0, end));
    if (firstWord == "COMMIT") {
        Add(text, st_Commit, "COMMIT WORK", dboUnknown, odbCommit);
    } else if (firstWord == "GRANT") {
        Add(text, stStatement, "", dboGrant, odbCreate);
    } else if (firstWord == "COMMENT") {
        Add(text, stStatement, "", dboUnknown, odbDescription);
    } else {
        Add(text, stStatement);
    }
}

bool TIBSQLExec::ExecCommit(TStatement* st) {
    try {
        CommitPending();
        return true;
    } catch (const std::exception& e) {
        ReportError(e.what(), st);
        RollbackQuietly();
        return false;
    }
}

void TIBSQLExec::LoadScript(const std::vector<std::string>& aScript) {
    // The compare options belong to the host; the script sets only dialect and character set.
    TIBCompareOptions compareOptions;
    compareOptions.Assign(IBServerOptions.IBCompareOptions);
    const TIBSQLServerVersionType version = IBServerOptions.SQLServerVersion;
    const int dialect = IBServerOptions.SQLDialect;
    Clear();
    MsgManager().Clear();
    IBServerOptions.SQLServerVersion = version;
    IBServerOptions.IBCompareOptions.Assign(compareOptions);

    TObjs objs;
    objs.IBServerOptions.SQLServerVersion = version;
    std::unique_ptr<TIbParser> parser = CreateParser();
    parser->OnErrorMessage = [this](TObject*, const std::string& aText) { DoErrorMessage(aText); };
    parser->OnLogNextLine = [this](TObject*, const std::string& aText) { DoLogNextLine(aText); };
    parser->OnProgressUpdate = [this](TObject*, int aValue, int aMax) { DoProgressUpdate(aValue, aMax); };
    parser->SetScriptFileName(ScriptFileName);
    parser->OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                    TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                    TStatement*& aStatement) {
        aStatement = Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName);
    };
    parser->OnStatementNotReported = [this](TObject*, const std::string& aText) { AddNotReported(aText); };

    DoLogNextLine("Loading script...");
    parser->ParseScript(aScript, &objs);

    ConnectionOptions.Assign(parser->ConnectionOptions());
    // The parser starts reading in dialect 1; a script that sets no dialect leaves the executor's.
    bool dialectSet = false;
    for (int i = 0; i < StatementsCount(); ++i) dialectSet = dialectSet || Statement(i)->Typ == stSqlDialect;
    IBServerOptions.SQLDialect = dialectSet ? objs.IBServerOptions.SQLDialect : dialect;
    IBServerOptions.SetDBCharSet(objs.IBServerOptions.DBCharSet());
    MsgManager().CopyFrom(&parser->MsgManager());
    DoLogNextLine("Script loaded.");
}

}  // namespace qor
