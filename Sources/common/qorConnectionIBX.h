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

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    void Attach();
    void Detach();
    // Ends the transaction (commit) and detaches without events; errors are raised.
    void DetachQuietly();
    bool ReadDatabaseInformation(std::string& aCharSet);
    std::string NotAssignedText() const;

    TIBDatabase* fDatabase = nullptr;
    TIBTransaction fTransaction;
    TIBDatabaseInfo fDatabaseInfo;
};

// A forward-only query of a Firebird connection: rows are fetched once, in order.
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
    // Back to the first row: nothing when on it, else the statement runs again.
    void First() override;
    // Fetches to the end; the fields show the last row.
    void Last() override;
    void Next() override;
    void Open() override;
    void Close() override;
    void ExecSQL() override;
    void Prepare() override { fSQL.Prepare(); }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    long long RowsAffected() { return fSQL.RowsAffected(); }

private:
    TIBSQL fSQL;
    bool fActive = false;
};

}  // namespace qor
