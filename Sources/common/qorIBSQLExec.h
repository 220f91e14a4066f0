// The Firebird executor: runs the statement list against the target database through its
// connection, one statement at a time, committing after every DDL statement, rolling back and
// counting a failed statement, writing descriptions and reading blob values from a blob file.
#pragma once

#include "qorConnection.h"
#include "qorSQLExec.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TIBSQLExec : public TSQLExec {
public:
    TIBSQLExec();
    ~TIBSQLExec() override;

    std::string ClassName() const override { return "TIBSQLExec"; }

    // Runs the whole list; true when no statement failed and the run was not stopped.
    // The connection is attached on demand and detached at the end if the run attached it;
    // between statements the host gets a turn (qorProcessMessages) and the stop request is tested.
    bool ExecuteScript() override;
    // Runs one statement on its own, outside a run: DDL and data statements are executed as
    // they are written (no parameters), committed, and marked Disabled on success.
    bool ExecuteStatement(TStatement* st) override;
    bool ExecuteIxStatement(int aIndex) override;
    // Detaches, hands the connection the executor's settings, attaches; logs "Connect: "...
    void ConnectToDatabase() override;
    void DisconnectFromDatabase() override;
    // Loading a script file needs the Firebird script parser (CreateParser); without one the
    // list is left as it was and the failure is reported.
    void LoadScript(const std::vector<std::string>& aScript) override;

    // aIdent double-quoted when SQL dialect 3 requires it for the configured server version.
    virtual std::string QuoteName(const std::string& aIdent) const;
    // Copies the executor's connection options and Firebird option set into the connection's.
    virtual void AssignConnectionOptions();

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

    // One statement inside a run: logs it and dispatches by kind.
    virtual bool ExecStatement(TStatement* st);
    virtual bool ExecConnect(TStatement* st);
    virtual bool ExecReconnect(TStatement* st);
    virtual bool ExecCreateDatabase(TStatement* st);
    virtual bool ExecDescription(TStatement* st);
    virtual bool ExecSetBlobFile(TStatement* st);
    virtual bool ExecDML(TStatement* st);
    virtual bool ExecDDL(TStatement* st);
    // The description of the statement's object: COMMENT ON text in udComment mode, else an
    // UPDATE of the system table that holds it.
    virtual bool WriteDescription(TStatement* st);
    // Binds the parameters of the run's query: blob-file references ("H" + 8 hex digits of
    // offset + "_" + 8 hex digits of length) from the open blob file, others through GetParamValue.
    virtual bool SetStatementParams();
    // Sets the parameter to null, then lets OnGetParamValue supply it.
    virtual void GetParamValue(TQORParam& aParam);
    // The Firebird script parser used by LoadScript; none is available in this build.
    virtual std::unique_ptr<TObject> CreateParser();
    // Writes the database, user, password, role and character set the executor's options name
    // into the Firebird connection's attachment object, which is what that connection attaches
    // with. Used where a statement names them (CONNECT, CREATE DATABASE).
    virtual void AssignAttachmentSettings();

private:
    // Runs aAction with the connection's error reports collected instead of shown, and returns
    // them (CR LF separated), so that the executor reports them once, as its own.
    template <typename TAction>
    std::string CollectConnectionErrors(TAction aAction);
    // Puts a statement on the run's query (aSetup sets text and values; false when it has
    // reported a failure itself), executes it and, with aCommit, commits. A failure is reported
    // once and rolls the open transaction back. The query is left empty, parameter parsing on.
    template <typename TSetup>
    bool RunQuery(TStatement* st, bool aParamCheck, bool aCommit, TSetup aSetup);
    // The text reported when there is no connection.
    std::string NotAssignedText() const;
    // aText with the password of the executor's options masked.
    std::string HidePassword(const std::string& aText) const;
    void LogStatement(const TStatement& st);
    // Rolls the connection's transaction back when one is active; a failure is only a warning,
    // the statement's error has been counted already.
    void RollbackQuietly();
    void CloseBlobFile();
    bool ReadBlobValue(unsigned long aOffset, unsigned long aCount, std::string& aValue);

    std::unique_ptr<TQORQuery> fQuery;  // the run's query
    std::ifstream fBlobFile;
    std::vector<char> fBlobBuffer;
};

}  // namespace qor
