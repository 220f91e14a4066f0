// The Firebird executor: runs the statement list against the target database through its
// connection, one statement at a time, committing after every DDL statement, rolling back and
// counting a failed statement, writing descriptions and reading blob values from a blob file.
// Passwords named by the script or the connection never show in a log line or error text.
#pragma once

#include "qorConnection.h"
#include "qorSQLExec.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TIbParser;

class TIBSQLExec : public TSQLExec {
public:
    TIBSQLExec();
    ~TIBSQLExec() override;

    std::string ClassName() const override { return "TIBSQLExec"; }

    // Runs the whole list; true when no statement failed and the run was not stopped.
    // The connection is attached on demand and detached at the end if the run attached it;
    // between statements the host gets a turn (qorProcessMessages) and the stop request is tested.
    // A call made while a run is going on (from the host's turn) is refused: false, and an
    // error text that counts in neither run.
    bool ExecuteScript() override;
    // Runs one statement on its own, outside a run: DDL and data statements are executed as
    // they are written (no parameters), committed, and marked Disabled on success. Refused
    // like ExecuteScript while a run is going on.
    bool ExecuteStatement(TStatement* st) override;
    bool ExecuteIxStatement(int aIndex) override;
    // Detaches, hands the connection the executor's settings, attaches; logs "Connect: "...
    void ConnectToDatabase() override;
    void DisconnectFromDatabase() override;
    // Replaces the list by the statements of aScript as the script parser (CreateParser) reads
    // them; afterwards the connection options and the dialect and character set of the option set
    // are what the script's CONNECT, SET SQL DIALECT and SET NAMES say (the compare options stay).
    // A statement the parser reads without reporting it (GRANT, COMMENT ON, EXECUTE PROCEDURE...)
    // joins the list to be executed as written, COMMIT as a commit. Parse errors are reported and
    // are in the message manager afterwards; the statements read around them are kept.
    void LoadScript(const std::vector<std::string>& aScript) override;

    // Log lines and error texts with the known passwords hidden.
    void DoLogNextLine(const std::string& aText) override;
    void DoErrorMessage(const std::string& aText) override;

    // aIdent double-quoted when SQL dialect 3 requires it for the configured server version.
    virtual std::string QuoteName(const std::string& aIdent) const;
    // Copies the executor's connection options and Firebird option set into the connection's.
    virtual void AssignConnectionOptions();

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

    // One statement inside a run: logs it and dispatches by kind.
    virtual bool ExecStatement(TStatement* st);
    // Takes database, user, password and role of a CONNECT into the executor's options and
    // attaches again. The Firebird connection attaches with its attachment object's settings,
    // which belong to the host and are left as they are; a CONNECT that names another database
    // is warned about.
    virtual bool ExecConnect(TStatement* st);
    virtual bool ExecReconnect(TStatement* st);
    // Creates the database the statement names and attaches it for the rest of the run; the
    // host's attachment settings are saved first and put back when the run ends.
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
    // A blob-file reference without an open blob file (none set, or SET BLOBFILE failed) fails
    // the statement unless the host's OnGetParamValue gives it a value: a null in its place
    // would overwrite the target's blob.
    virtual bool SetStatementParams();
    // Sets the parameter to null, then lets OnGetParamValue supply it.
    virtual void GetParamValue(TQORParam& aParam);
    // The Firebird script parser that LoadScript reads scripts with (NewIBScriptParser).
    virtual std::unique_ptr<TIbParser> CreateParser();
    // A statement the parser read but did not report: added to be executed as written.
    virtual void AddNotReported(const std::string& aText);
    // COMMIT in a loaded script: the data statements pending so far are committed.
    virtual bool ExecCommit(TStatement* st);

private:
    // In a database without a character set of its own the server reads statement text as NONE
    // and turns every byte outside ASCII into "?" where it stores the text in the catalogue
    // (which is UTF8). A metadata statement holding such bytes is therefore sent over a UTF8
    // attachment, so that its text reaches the catalogue byte for byte; data statements go over
    // NONE again, so that the bytes of NONE columns are never taken for UTF8.
    void MatchAttachmentCharSet(const TStatement& st);

    // What the host's attachment object and connection options were before a CREATE DATABASE
    // of the run pointed them at the new database; put back when the run ends.
    struct TSavedAttachment;

    // Runs aAction with the connection's error reports collected instead of shown, and returns
    // them (CR LF separated), so that the executor reports them once, as its own.
    template <typename TAction>
    std::string CollectConnectionErrors(TAction aAction);
    // Puts a statement on the run's query (aSetup sets text and values; false when it has
    // reported a failure itself), executes it and, with aCommit, commits. A statement that
    // commits runs in a transaction of its own: what ran before it is committed first, so that
    // its failure undoes only itself. A failure is reported once and rolls the open transaction
    // back. The query is left empty, parameter parsing on.
    template <typename TSetup>
    bool RunQuery(TStatement* st, bool aParamCheck, bool aCommit, TSetup aSetup);
    // The texts reported when there is no connection, and when the connection gives no query.
    std::string NotAssignedText() const;
    std::string NoQueryText() const;
    // A second run started while one is going on (from the host's turn) is refused.
    std::string RunningText() const;
    void RefuseWhileRunning();
    // aText with every known password (the options' one and those the script named) hidden.
    std::string HidePassword(const std::string& aText) const;
    // Adds a password to those hidden in every log line and error text.
    void RememberPassword(const std::string& aPassword);
    // The passwords the CONNECT and CREATE DATABASE statements of the list name.
    void RememberScriptPasswords();
    // DoMsgErr / DoMsgWrn with the passwords hidden also in the collected messages.
    void ReportError(const std::string& aText, TObject* aObj = nullptr);
    void ReportWarning(const std::string& aText, TObject* aObj = nullptr);
    // aHeader, then aText one log line per text line, each prefixed with aPrefix.
    void LogLines(const std::string& aHeader, const std::string& aText, const std::string& aPrefix = {});
    void LogStatement(const TStatement& st);
    // Commits the open transaction; the data statements pending in it are then safe.
    void CommitPending();
    // Rolls the connection's transaction back when one is active and logs how many earlier data
    // statements that undid; a failure is only a warning, the statement's error has been
    // counted already.
    void RollbackQuietly();
    // Puts the host's attachment settings back after a CREATE DATABASE: detaches, restores,
    // and attaches again when the connection was attached before the run.
    void RestoreAttachment(bool aWasConnected);
    void CloseBlobFile();
    bool ReadBlobValue(unsigned long aOffset, unsigned long aCount, std::string& aValue);

    std::unique_ptr<TQORQuery> fQuery;  // the run's query
    std::ifstream fBlobFile;
    std::vector<char> fBlobBuffer;
    bool fRunning = false;        // a run (or a single statement) is going on
    int fPendingData = 0;         // data statements executed since the last commit
    std::vector<std::string> fHiddenPasswords;
    std::unique_ptr<TSavedAttachment> fSavedAttachment;
};

}  // namespace qor
