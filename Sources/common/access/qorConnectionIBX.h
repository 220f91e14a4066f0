// The Firebird connection: attaches through an attachment object supplied by the host, keeps
// its own transaction, reads the database information after attaching and makes the
// attachment use the database's own character set and SQL dialect.
#pragma once

#include "qorConnection.h"
#include "qorIBAttachment.h"
#include "qorIBSQL.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class TQORQueryRecording;

class TQORConnectionIBX : public TQORCustomConnection {
public:
    TQORConnectionIBX();
    ~TQORConnectionIBX() override;

    std::string ClassName() const override { return "TQORConnectionIBX"; }

    // The attachment object; not owned. Changing it commits an active transaction first.
    TIBDatabase* Database() const { return fDatabase; }
    void SetDatabase(TIBDatabase* aDatabase);
    // The connection's own transaction ("concurrency", "nowait").
    TIBTransaction& Transaction() { return fTransaction; }
    // The user names of all attachments to the database (the caller's own included);
    // raises EIBError when detached.
    std::vector<std::string> AttachmentUserNames();

    void SetConnectionType(TconnectionType) override {}  // always cnIBX
    TDatabaseSetType GetSupportedDatabases() const override { return {dbInterBase}; }
    TConnectionSetType GetSupportedConnections() const override { return {cnIBX}; }

    bool GetConnected() const override;
    void SetConnected(bool Value) override;
    void DoBeforeConnect() override;

    std::unique_ptr<TQORQuery> CreateQuery() override;
    // StartTransaction does nothing while the transaction is active, Commit and Rollback
    // nothing while it is not; client errors are raised.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return fTransaction.InTransaction(); }
    bool CreateDatabase() override;
    void ReConnect(const std::string& aCharSet) override;

    // The clauses CreateDatabase sends after the database name.
    std::vector<std::string> CreateDatabaseClauses() const;

    // A recording of what the database answered, shared with other connections to the same
    // database (qorQueryRecording.h), or nullptr. With one, the first attach through any of them
    // goes to the server; the others take its options without attaching, and their queries ask
    // the server only what the recording cannot answer. Set it while detached.
    void SetRecording(std::shared_ptr<TQORQueryRecording> aRecording);
    const std::shared_ptr<TQORQueryRecording>& Recording() const { return fRecording; }
    // Attaches to the server, without events, a connection that only took the recording's
    // options, in the character set ReConnect last asked for: a statement the recording cannot
    // answer is read. Errors are reported (DoErrorMessage).
    void AttachToServer();
    // The character set ReConnect last asked for since the attach; empty: the attach's own.
    const std::string& ReadCharSet() const { return fReadCharSet; }

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    void Attach();
    // Attaches to the server and adopts the database's character set and dialect.
    void AttachServer();
    void Detach();
    // Ends the transaction (commit) and detaches without events; errors are raised.
    void DetachQuietly();
    bool ReadDatabaseInformation(std::string& aCharSet);
    // Sets the options' DatabaseName (and HostName) from the attachment object's name.
    void AdoptDatabaseName(const std::string& aObjectName);
    std::string NotAssignedText() const;

    TIBDatabase* fDatabase = nullptr;
    TIBTransaction fTransaction;
    TIBDatabaseInfo fDatabaseInfo;
    std::shared_ptr<TQORQueryRecording> fRecording;
    bool fRecorded = false;  // connected through the recording's options, not necessarily attached
    std::string fReadCharSet;
};

// A forward-only query of a Firebird connection: rows are fetched once, in order. A query on
// the connection's transaction runs on the connection's current attachment object: when the
// host gives the connection another one, the statement is prepared again there.
class TQORIBXQuery : public TQORQuery {
public:
    TQORIBXQuery(TQORCustomConnection* aConnection, TIBDatabase* aDatabase, TIBTransaction* aTransaction);

    std::string ClassName() const override { return "TQORIBXQuery"; }

    // The wrapped client statement.
    TIBSQL& IBSQL() { return fSQL; }

    TQORStrings& SQL() override { return fSQL.SQL(); }
    bool Eof() const override { return fSQL.Eof(); }
    void SetParamCheck(bool Value) override { fSQL.SetParamCheck(Value); }
    bool ParamCheck() const override { return fSQL.ParamCheck(); }
    TQORParams& Params() override { return fSQL.Params(); }
    bool Active() const override { return fActive; }
    TQORFields& Fields() override { return fSQL.Fields(); }
    // Back to the first row: nothing when on it; the one row of an EXECUTE PROCEDURE or
    // INSERT ... RETURNING is shown again; an open SELECT runs again. A statement run by
    // ExecSQL, or one without a cursor, is never run again (its changes would repeat).
    void First() override;
    // Fetches to the end of an open SELECT; the fields show the last row. The one row of a
    // procedure is shown again; nothing else runs.
    void Last() override;
    void Next() override;
    // Runs the statement and shows its first row; on any error the query stays closed.
    void Open() override;
    void Close() override;
    void ExecSQL() override;
    void Prepare() override;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    long long RowsAffected() { return fSQL.RowsAffected(); }

private:
    void FollowConnection();
    bool HasCursor() const;

    TIBSQL fSQL;
    bool fActive = false;
};

}  // namespace qor
