// The statement list of a script: the update script is built as a list of typed statements,
// rendered to script text on demand and executed statement by statement.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorMsgManager.h"
#include "qorStatement.h"
#include "qorTypes.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TQORCustomConnection;  // the database connection (connection layer)
class TCustomSQLExec;

// Keeps pointers to statements of a list and is told before any of them is freed (Clear,
// Delete, SetStatement, destruction of the list), so that it lets go of them first.
class TStatementObserver {
public:
    // aStatement is about to be freed; nullptr: every statement of aList is.
    virtual void StatementsFreeing(const TCustomSQLExec& aList, const TStatement* aStatement) = 0;

protected:
    ~TStatementObserver() = default;
};

// Statement kinds that change the database (DDL, descriptions, data statements): accepting one
// makes the list an update script, and executing one needs an attached database.
bool qorChangesDatabase(TStatType aTyp);

// The list and its events, independent of the dialect. Connection, execution and loading are
// left empty here; the dialect's executor fills them in.
class TCustomSQLExec : public TComponent {
public:
    TCustomSQLExec();
    ~TCustomSQLExec() override;

    std::string ClassName() const override { return "TCustomSQLExec"; }

    // --- the list
    int StatementsCount() const { return static_cast<int>(fStatements.size()); }
    // The statement at aIndex; nullptr outside the list.
    TStatement* Statement(int aIndex) const;
    // Replaces (and frees) the statement at aIndex; nothing outside the list or without a statement.
    void SetStatement(int aIndex, std::unique_ptr<TStatement> aStatement);
    // Index of st in the list, -1 when it is not there.
    int IndexOf(const TStatement* st) const;
    // Sets every statement's Select mark.
    void SelectAll(bool aSelect);
    // An observer stays registered until it is removed: one that goes away removes itself first.
    void AddStatementObserver(TStatementObserver* aObserver);
    void RemoveStatementObserver(TStatementObserver* aObserver);

    // --- state and settings
    int Line = 0;  // running line count: each accepted statement adds its Len + 1
    bool IsUpdateScript = false;  // a statement that changes the database has been accepted
    bool BreakOnError = false;    // stop executing at the first failed statement
    bool AutoDDL = true;          // kept for the host; execution commits after each statement
    int Errors = 0;               // errors of the last execution or load
    int Skipped = 0;              // statements of the last execution that the executor does not run
    TqorEncode Encode = encDefault;  // encoding of script files written
    std::string ScriptFileName;      // file the script was loaded from; locates the blob file
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    const std::string& CurrentSchema() const { return fCurrentSchema; }
    virtual void SetCurrentSchema(const std::string& aSchema);
    // Full statement texts in log lines instead of captions.
    virtual bool GetShowFullLog() const;
    void SetShowFullLog(bool aValue) { fShowFullLog = aValue; }
    TMsgManager& MsgManager() { return fMsgManager; }
    const TMsgManager& MsgManager() const { return fMsgManager; }

    // --- events
    TLogNextLineEvent OnLogNextLine;
    TProgressUpdateEvent OnProgressUpdate;
    TErrorMessageEvent OnErrorMessage;
    TStatementExecuteEvent OnBeforeStatementExecute;
    TStatementExecuteEvent OnAfterStatementExecute;
    // May supply the statement object (of a derived class, allocated with new: the list owns it).
    TStatementCreateEvent OnStatementCreate;
    // A statement is about to join the list; setting Accept false discards it.
    TStatementAddEvent OnStatementAdd;
    TLoadScriptEvent OnLoadScript;

    virtual void DoLogNextLine(const std::string& aText);
    virtual void DoProgressUpdate(int aValue, int aMaxValue);
    // OnErrorMessage, or a modal message box without a handler; counts the error.
    virtual void DoErrorMessage(const std::string& aText);
    // OnStatementAdd; true when the statement is accepted.
    virtual bool DoStatementAdd(TStatement* st);
    virtual void DoBeforeStatementExecute(int aIndex);
    virtual void DoAfterStatementExecute(int aIndex);
    // A new, empty statement: the OnStatementCreate handler's, else a plain one.
    virtual std::unique_ptr<TStatement> NewStatement();

    // Reports an error (error event, counted) and collects it as an error message.
    void DoMsgErr(const std::string& aText, TObject* aObj = nullptr);
    // Logs "Warning: " + text and collects the bare text as a warning.
    void DoMsgWrn(const std::string& aText, TObject* aObj = nullptr);

    // --- connection, execution, loading: empty here
    virtual void ConnectToDatabase();
    virtual void DisconnectFromDatabase();
    virtual bool ExecuteIxStatement(int aIndex);
    virtual bool ExecuteStatement(TStatement* st);
    virtual void LoadFromFile(const std::string& aFileName);
    virtual void LoadFromStream(std::istream* aStream);
    virtual void LoadScript(const std::vector<std::string>& aScript);
    // Sets Errors to 0; true.
    virtual bool ExecuteScript();

    // --- building the list
    // Appends a statement and returns it; nullptr when aText is empty (comments excepted) or the
    // OnStatementAdd handler refuses it. An empty aTerm means the dialect's terminator (none for
    // comments).
    virtual TStatement* Add(const std::string& aText, TStatType aTyp, const std::string& aObjName = {},
                            TDbObject aObjType = dboUnknown, TDbOperation aOperation = odbUnknown,
                            const std::string& aOwnName = {}, const std::string& aTerm = {});
    virtual TStatement* AddComment(const std::string& Comment);
    virtual TStatement* AddReConnect();
    virtual void ParseConnect(const std::string& Str);
    // Frees every statement; Line 0, IsUpdateScript false.
    virtual void Clear();
    // Frees and removes the statement at aIndex; nothing outside the list.
    virtual void Delete(int aIndex);
    virtual TStatement* Add_Commit();
    // The description statement of an object: its description text (aDescriptionDef, as the
    // object builds it), its name and kind, the owning table, view or procedure of a column or
    // parameter (else empty), and the description itself. Nothing when aDescriptionDef is empty.
    virtual TStatement* AddDescription(const std::string& aDescriptionDef, const std::string& aObjName,
                                       TDbObject aObjType, const std::string& aOwnName,
                                       const std::string& aDescription);
    // Appends the rendered script to sList, one entry per line; with LineReNumber every
    // statement's Line becomes the index of its first line.
    virtual void GetScript(std::vector<std::string>& sList, bool LineReNumber);

protected:
    TDatabaseType fDatabaseType = dbAbstract;

private:
    void NotifyFreeing(const TStatement* aStatement) const;

    std::vector<std::unique_ptr<TStatement>> fStatements;
    std::vector<TStatementObserver*> fStatementObservers;
    std::string fCurrentSchema;
    bool fShowFullLog = false;
    TMsgManager fMsgManager;
};

// The statement list with its own connection settings and Firebird option set: renders the
// Firebird script text. Execution against QORConnection is added by the Firebird executor.
class TSQLExec : public TCustomSQLExec {
public:
    TSQLExec();
    ~TSQLExec() override;

    std::string ClassName() const override { return "TSQLExec"; }

    // Copy values in with Assign.
    TConnectionOptions ConnectionOptions;
    TIBSQLExecOptions IBServerOptions;
    std::string BlobFileName;
    TGetParamValueEvent OnGetParamValue;

    // The target connection; not owned, forgotten when the connection is destroyed.
    TQORCustomConnection* QORConnection() const { return fQORConnection; }
    virtual void SetQORConnection(TQORCustomConnection* aConnection);
    // The statement being executed, whose ErrMsg receives reported errors.
    TStatement* CurrentStatement() const { return fCurrentStatement; }

    // Stores the text in the current statement's ErrMsg first.
    void DoErrorMessage(const std::string& aText) override;

    // "File not found: " + name is reported when there is no handler and no such file.
    void LoadFromFile(const std::string& aFileName) override;
    // The stream's text as lines, to LoadScript: a byte-order mark is honoured; without one the
    // bytes stay as they are (they are in the set the script's SET NAMES names).
    void LoadFromStream(std::istream* aStream) override;

    TStatement* AddComment(const std::string& Comment) override;
    // RECONNECT when UseRECONNECT is on; else the CONNECT statement of ConnectionOptions.
    TStatement* AddReConnect() override;
    // Database name, user, password and role of ConnectionOptions from a CONNECT statement, its
    // clauses in any order (qorReadDatabaseStatement); what it does not name is cleared.
    void ParseConnect(const std::string& Str) override;
    // Also clears ConnectionOptions and IBServerOptions.
    void Clear() override;
    TStatement* Add_Commit() override;
    void GetScript(std::vector<std::string>& sList, bool LineReNumber) override;

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

    TQORCustomConnection* fQORConnection = nullptr;
    TStatement* fCurrentStatement = nullptr;
};

}  // namespace qor
