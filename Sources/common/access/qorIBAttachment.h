// The Firebird attachment layer: a database attachment with its parameter list and client
// dialect, transactions with explicit parameters, and the database information items.
// The update tool's data module uses these objects directly; the engine's Firebird connection
// wraps them.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"

#include <ibase.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor {

// An error raised by the Firebird client: the formatted status vector as message text.
class EIBError : public std::runtime_error {
public:
    EIBError(const std::string& aMessage, long aSQLCode = 0, std::intptr_t aGDSCode = 0)
        : std::runtime_error(aMessage), SQLCode(aSQLCode), GDSCode(aGDSCode) {}
    long SQLCode;
    std::intptr_t GDSCode;
};

// The message text of a status vector ("" when it holds no error), one line per message.
std::string IBStatusText(const ISC_STATUS* aStatus);
// Raises EIBError when the status vector holds an error.
void IBCheck(const ISC_STATUS* aStatus);

// Reads and edits name=value lines; names are matched without regard to case.
std::string IBParamValue(const std::vector<std::string>& aLines, const std::string& aName);
// Replaces the value of the first line of that name, appends a line when none exists,
// and removes the line when the value is empty.
void IBSetParamValue(std::vector<std::string>& aLines, const std::string& aName, const std::string& aValue);

class TIBTransaction;
class TIBSQL;

// One attachment to a database: the connection string (host:path, or a plain path that the
// client's embedded engine opens), the attachment parameters as name=value lines
// (user_name, password, sql_role_name, lc_ctype) and the client SQL dialect.
class TIBDatabase : public TComponent {
public:
    TIBDatabase() = default;
    ~TIBDatabase() override;

    std::string ClassName() const override { return "TIBDatabase"; }

    std::string DatabaseName;
    std::vector<std::string> Params;
    int SQLDialect = 3;
    // Seconds an attach waits for the server to answer (0: the client's own default, minutes):
    // a server that accepts the connection and stays silent ends the attach with an error.
    int ConnectTimeout = 15;

    std::string ParamValue(const std::string& aName) const { return IBParamValue(Params, aName); }
    void SetParamValue(const std::string& aName, const std::string& aValue) {
        IBSetParamValue(Params, aName, aValue);
    }

    bool Connected() const { return fHandle != 0; }
    // Attaches / detaches; both raise EIBError on failure.
    void SetConnected(bool aValue);
    void Open();
    // Ends the transactions bound to this attachment (by their DefaultAction), releases the
    // statements prepared on it, then detaches.
    void Close();

    // Creates the database DatabaseName with the given clauses (for example "USER 'SYSDBA'",
    // "PAGE_SIZE 8192") at the client dialect; the new database stays attached.
    void CreateDatabase(const std::vector<std::string>& aClauses);
    // Drops the attached database (and so detaches).
    void DropDatabase();

    isc_db_handle* Handle() { return &fHandle; }

    // Raised after each successful attach (Open or CreateDatabase) and after each detach.
    TNotifyEvent AfterConnect;
    TNotifyEvent AfterDisconnect;

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    friend class TIBTransaction;
    friend class TIBSQL;
    void ReleaseClients();

    isc_db_handle fHandle = 0;
    std::vector<TIBTransaction*> fTransactions;
    std::vector<TIBSQL*> fSQLObjects;
};

enum TTransactionAction { taCommit, taRollback };

// One transaction on one attachment, started with explicit parameters such as "concurrency",
// "nowait", "read_committed", "rec_version", "read", "write", "wait", "consistency".
class TIBTransaction : public TComponent {
public:
    TIBTransaction() = default;
    ~TIBTransaction() override;

    std::string ClassName() const override { return "TIBTransaction"; }

    std::vector<std::string> Params;
    // What happens to an active transaction when its attachment detaches.
    TTransactionAction DefaultAction = taCommit;

    TIBDatabase* DefaultDatabase() const { return fDatabase; }
    void SetDefaultDatabase(TIBDatabase* aDatabase);

    bool InTransaction() const { return fHandle != 0; }
    void StartTransaction();
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();

    isc_tr_handle* Handle() { return &fHandle; }

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    friend class TIBSQL;
    friend class TIBDatabase;
    std::string BuildTPB() const;
    void CloseCursors();
    void EndTransaction(TTransactionAction aAction);

    TIBDatabase* fDatabase = nullptr;
    isc_tr_handle fHandle = 0;
    std::vector<TIBSQL*> fSQLObjects;
};

// The information items of an attached database.
struct TIBDatabaseInfoValues {
    std::string Version;  // the server version text, e.g. "LI-V3.0.11.33637 Firebird 3.0"
    int DBImplementationNo = 0;
    int DBImplementationClass = 0;
    int ODSMajorVersion = 0;
    int ODSMinorVersion = 0;
    int PageSize = 0;
    int ForcedWrites = 0;
    int SweepInterval = 0;
    int ReadOnly = 0;
    int NumBuffers = 0;
    int DBSQLDialect = 0;
};

// Reads database information items of the attachment it is bound to.
class TIBDatabaseInfo : public TComponent {
public:
    std::string ClassName() const override { return "TIBDatabaseInfo"; }

    TIBDatabase* Database() const { return fDatabase; }
    void SetDatabase(TIBDatabase* aDatabase);

    // All items in one round trip; raises EIBError when detached or on a client error.
    TIBDatabaseInfoValues Read();
    // The user names of all attachments to the database, the caller's own included,
    // one entry per attachment.
    std::vector<std::string> UserNames();

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    std::vector<char> Query(const std::vector<char>& aItems, std::size_t aBufferSize);
    TIBDatabase* fDatabase = nullptr;
};

}  // namespace qor
