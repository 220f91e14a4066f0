#include "qorConnectionIBX.h"

#include "qorQueryRecording.h"
#include "qorRecordedQuery.h"
#include "qorUtils.h"

namespace qor {

namespace {

// At most this many attaches adopt the database's character set and dialect; the second one
// normally settles it, a third only happens when the database changes meanwhile.
constexpr int kMaxAttachAttempts = 3;
// The character set an attachment without one of its own tries first.
constexpr const char* kFirstCharSet = "UTF8";

}  // namespace

TQORConnectionIBX::TQORConnectionIBX() {
    fDatabaseType = dbInterBase;
    fConnectionType = cnIBX;
    fTransaction.Params = {"concurrency", "nowait"};
    // Detaching commits the connection's open transaction.
    fTransaction.DefaultAction = taCommit;
}

TQORConnectionIBX::~TQORConnectionIBX() {
    // The attachment belongs to the host: leave it as it is, but let go of it.
    if (fTransaction.InTransaction()) {
        try {
            fTransaction.Commit();
        } catch (const std::exception& e) {
            DoErrorMessage(e.what());
        }
    }
    fTransaction.SetDefaultDatabase(nullptr);
    fDatabaseInfo.SetDatabase(nullptr);
    if (fRecording) fRecording->Release(this);
}

void TQORConnectionIBX::Notification(TComponent* aComponent, TOperation Operation) {
    TQORCustomConnection::Notification(aComponent, Operation);
    if (Operation == opRemove && aComponent == fDatabase) {
        fDatabase = nullptr;
        fRecorded = false;
        if (fRecording) fRecording->Release(this);
    }
}

std::string TQORConnectionIBX::NotAssignedText() const {
    return ClassName() + "(" + Name + "): Database not assigned.";
}

void TQORConnectionIBX::SetDatabase(TIBDatabase* aDatabase) {
    if (aDatabase == fDatabase) return;
    if (fTransaction.InTransaction()) {
        try {
            fTransaction.Commit();
        } catch (const std::exception& e) {
            DoErrorMessage(e.what());
            try {
                fTransaction.Rollback();
            } catch (const std::exception&) {
                // the old attachment ends the transaction when it detaches
            }
        }
    }
    if (fDatabase) {
        fDatabase->RemoveFreeNotification(this);
        RemoveFreeNotification(fDatabase);
    }
    fDatabase = aDatabase;
    fRecorded = false;
    if (fDatabase) fDatabase->FreeNotification(this);
    fTransaction.SetDefaultDatabase(fDatabase);
    fDatabaseInfo.SetDatabase(fDatabase);
}

void TQORConnectionIBX::SetRecording(std::shared_ptr<TQORQueryRecording> aRecording) {
    if (fRecording && fRecording != aRecording) fRecording->Release(this);
    fRecording = std::move(aRecording);
}

std::vector<std::string> TQORConnectionIBX::AttachmentUserNames() { return fDatabaseInfo.UserNames(); }

bool TQORConnectionIBX::GetConnected() const { return fRecorded || (fDatabase && fDatabase->Connected()); }

void TQORConnectionIBX::SetConnected(bool Value) {
    if (Value)
        Attach();
    else
        Detach();
}

void TQORConnectionIBX::DoBeforeConnect() {
    // The options describe the attachment the host configured; they are taken first so that
    // the "Connect to:" line names the database about to be attached.
    if (fDatabase) {
        AdoptDatabaseName(fDatabase->DatabaseName);
        ConnectionOptions().UserName = fDatabase->ParamValue("user_name");
        ConnectionOptions().Password = fDatabase->ParamValue("password");
        ConnectionOptions().RoleName = fDatabase->ParamValue("sql_role_name");
        IBServerOptions().SQLDialect = fDatabase->SQLDialect;
        IBServerOptions().SetDBCharSet(fDatabase->ParamValue("lc_ctype"));
    }
    TQORCustomConnection::DoBeforeConnect();
}

void TQORConnectionIBX::AdoptDatabaseName(const std::string& aObjectName) {
    // The object holds the full connection string, the options the name without the host.
    TConnectionOptions& o = ConnectionOptions();
    const std::string prefix = DBHostPrefix();
    if (prefix.empty()) {
        o.DatabaseName = aObjectName;
    } else if (aObjectName.size() >= prefix.size() && qorSameText(aObjectName.substr(0, prefix.size()), prefix)) {
        o.DatabaseName = aObjectName.substr(prefix.size());
    } else {
        // The object names another place than the options' host: it is what gets attached.
        o.HostName.clear();
        o.DatabaseName = aObjectName;
    }
}

void TQORConnectionIBX::Attach() {
    if (!fDatabase) {
        DoErrorMessage(NotAssignedText());
        return;
    }
    if (GetConnected()) return;
    fReadCharSet.clear();
    if (!fRecording) {
        AttachServer();
        return;
    }
    const std::shared_ptr<const TQORRecordedAttach> kept =
        fRecording->Attach(this, [this]() -> std::shared_ptr<const TQORRecordedAttach> {
            AttachServer();
            if (!fDatabase || !fDatabase->Connected()) return nullptr;
            auto attach = std::make_shared<TQORRecordedAttach>();
            attach->Connection.Assign(ConnectionOptions());
            attach->SQLDialect = IBServerOptions().SQLDialect;
            attach->DBCharSet = IBServerOptions().DBCharSet();
            attach->Database.Assign(IBServerOptions().IBDatabaseOptions);
            return attach;
        });
    // Not attached (reported), or attached to the server just now.
    if (!kept || !fDatabase || fDatabase->Connected()) return;
    // The options the attach that was kept left, as this connection's own attach would.
    DoBeforeConnect();
    ConnectionOptions().Assign(kept->Connection);
    IBServerOptions().SQLDialect = kept->SQLDialect;
    IBServerOptions().SetDBCharSet(kept->DBCharSet);
    IBServerOptions().IBDatabaseOptions.Assign(kept->Database);
    fRecorded = true;
    DoAfterConnect();
}

void TQORConnectionIBX::AttachToServer() {
    if (!fDatabase || fDatabase->Connected()) return;
    // Quietly: for its host the connection is attached already, with the options the recorded
    // attach settled on (the database's character set and dialect), or in the character set
    // ReConnect asked for since.
    try {
        fDatabase->SetParamValue("lc_ctype", fReadCharSet.empty() ? IBServerOptions().DBCharSet() : fReadCharSet);
        fDatabase->SQLDialect = IBServerOptions().SQLDialect;
        fDatabase->Open();
        if (!fTransaction.InTransaction()) fTransaction.StartTransaction();
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
    }
}

void TQORConnectionIBX::AttachServer() {
    if (fDatabase->Connected()) return;
    DoBeforeConnect();
    TIBEngineOptions& options = IBServerOptions();
    // An attachment without a character set of its own first tries UTF8, the character set of
    // most databases: a database that has it is then attached once, not once to learn its
    // character set and once more with it. A server that does not know UTF8 is attached as
    // configured.
    bool triesUtf8 = false;
    if (fDatabase->ParamValue("lc_ctype").empty()) {
        triesUtf8 = true;
        options.SetDBCharSet(kFirstCharSet);
        fDatabase->SetParamValue("lc_ctype", kFirstCharSet);
    }
    for (int attempt = 1;; ++attempt) {
        try {
            fDatabase->Open();
            if (!fTransaction.InTransaction()) fTransaction.StartTransaction();
        } catch (const EIBError& e) {
            if (triesUtf8 && !fDatabase->Connected() && e.GDSCode == isc_bad_dpb_content) {
                triesUtf8 = false;
                options.SetDBCharSet("");
                fDatabase->SetParamValue("lc_ctype", "");
                --attempt;
                continue;
            }
            DoErrorMessage(e.what());
        } catch (const std::exception& e) {
            DoErrorMessage(e.what());
        }
        triesUtf8 = false;
        if (!fDatabase->Connected()) return;
        std::string charset;
        if (!ReadDatabaseInformation(charset)) return;
        const int dialect = options.IBDatabaseOptions.DBSQLDialect;
        if ((charset == options.DBCharSet() && dialect == options.SQLDialect) || attempt >= kMaxAttachAttempts) {
            DoAfterConnect();
            return;
        }
        // Attach again with the database's own character set and dialect.
        options.SetDBCharSet(charset);
        options.SQLDialect = dialect;
        fDatabase->SQLDialect = dialect;
        try {
            fTransaction.Rollback();
            fDatabase->Close();
        } catch (const std::exception& e) {
            DoErrorMessage(e.what());
            if (fDatabase->Connected()) DoAfterConnect();
            return;
        }
        fDatabase->SetParamValue("lc_ctype", options.DBCharSet());
    }
}

bool TQORConnectionIBX::ReadDatabaseInformation(std::string& aCharSet) {
    try {
        const TIBDatabaseInfoValues info = fDatabaseInfo.Read();
        TIBDatabaseOptions& d = IBServerOptions().IBDatabaseOptions;
        d.ServerVersion = info.Version;
        d.ODSMajorVersion = info.ODSMajorVersion;
        d.ODSMinorVersion = info.ODSMinorVersion;
        d.PageSize = info.PageSize;
        d.ForcedWrites = info.ForcedWrites;
        d.SweepInterval = info.SweepInterval;
        d.ReadOnly = info.ReadOnly;
        d.NumBuffers = info.NumBuffers;
        d.DBImplementationNo = info.DBImplementationNo;
        d.DBImplementationClass = info.DBImplementationClass;
        d.DBSQLDialect = info.DBSQLDialect;

        TIBSQL sql;
        sql.SetDatabase(fDatabase);
        sql.SetTransaction(&fTransaction);
        sql.SQL().SetText("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
        sql.ExecQuery();
        aCharSet = sql.Next() ? qorTrim(sql.Fields().FieldByName("RDB$CHARACTER_SET_NAME").AsString()) : "";
        return true;
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
        try {
            DetachQuietly();
        } catch (const std::exception&) {
        }
        return false;
    }
}

void TQORConnectionIBX::DetachQuietly() {
    // Closing the attachment commits the connection's transaction (its default action).
    if (fDatabase && fDatabase->Connected()) fDatabase->Close();
}

void TQORConnectionIBX::Detach() {
    if (!GetConnected()) return;
    DoBeforeDisconnect();
    try {
        DetachQuietly();
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
    }
    fRecorded = false;
    if (fRecording) fRecording->Release(this);
    DoAfterDisconnect();
}

std::unique_ptr<TQORQuery> TQORConnectionIBX::CreateQuery() {
    if (fRecording) return std::make_unique<TQORRecordedQuery>(this, fDatabase, &fTransaction, fRecording);
    return std::make_unique<TQORIBXQuery>(this, fDatabase, &fTransaction);
}

void TQORConnectionIBX::StartTransaction() {
    if (fRecorded) AttachToServer();
    if (!fTransaction.InTransaction()) fTransaction.StartTransaction();
}

void TQORConnectionIBX::Commit() {
    if (fTransaction.InTransaction()) fTransaction.Commit();
}

void TQORConnectionIBX::Rollback() {
    if (fTransaction.InTransaction()) fTransaction.Rollback();
}

void TQORConnectionIBX::ReConnect(const std::string& aCharSet) {
    if (!fDatabase) {
        DoErrorMessage(NotAssignedText());
        return;
    }
    if (fRecording && !aCharSet.empty()) fReadCharSet = aCharSet;
    // The recording answers in that character set; the server is attached in it when asked.
    if (fRecorded && !fDatabase->Connected()) return;
    try {
        DetachQuietly();
        if (!aCharSet.empty()) {
            const TConnectionOptions& o = ConnectionOptions();
            std::vector<std::string> params;
            if (!o.UserName.empty()) params.push_back("user_name=" + o.UserName);
            if (!o.Password.empty()) params.push_back("password=" + o.Password);
            if (!o.RoleName.empty()) params.push_back("sql_role_name=" + o.RoleName);
            params.push_back("lc_ctype=" + aCharSet);
            fDatabase->Params = std::move(params);
        }
        fDatabase->Open();
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
    }
}

std::vector<std::string> TQORConnectionIBX::CreateDatabaseClauses() const {
    const TConnectionOptions& o = ConnectionOptions();
    const TIBEngineOptions& s = IBServerOptions();
    std::vector<std::string> clauses;
    if (!o.UserName.empty()) clauses.push_back("USER " + qorQuotedStr(o.UserName, dbInterBase));
    if (!o.Password.empty()) clauses.push_back("PASSWORD " + qorQuotedStr(o.Password, dbInterBase));
    if (s.IBDatabaseOptions.PageSize != 0) clauses.push_back("PAGE_SIZE " + std::to_string(s.IBDatabaseOptions.PageSize));
    if (!s.DBCharSet().empty()) {
        // The name stands unquoted in the statement: only a plain name may go there.
        if (!IsPlainCharSetName(s.DBCharSet())) throw EIBError("Invalid character set name \"" + s.DBCharSet() + "\"");
        clauses.push_back("DEFAULT CHARACTER SET " + s.DBCharSet());
    }
    return clauses;
}

bool TQORConnectionIBX::CreateDatabase() {
    if (!fDatabase) {
        DoErrorMessage(NotAssignedText());
        return false;
    }
    try {
        DetachQuietly();
        const std::vector<std::string> clauses = CreateDatabaseClauses();
        // With a host in the options the database is created on that server, not locally.
        fDatabase->DatabaseName = DBConnectionString();
        fDatabase->SQLDialect = IBServerOptions().SQLDialect;
        fDatabase->CreateDatabase(clauses);
        return true;
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TQORIBXQuery

TQORIBXQuery::TQORIBXQuery(TQORCustomConnection* aConnection, TIBDatabase* aDatabase, TIBTransaction* aTransaction)
    : TQORQuery(aConnection) {
    fSQL.SetDatabase(aDatabase);
    fSQL.SetTransaction(aTransaction);
}

void TQORIBXQuery::FollowConnection() {
    auto* connection = dynamic_cast<TQORConnectionIBX*>(Connection());
    if (!connection || fSQL.Transaction() != &connection->Transaction()) return;
    // Binding to another attachment releases the statement: it is prepared again there.
    if (fSQL.Database() != connection->Database()) fSQL.SetDatabase(connection->Database());
}

void TQORIBXQuery::Prepare() {
    FollowConnection();
    fSQL.Prepare();
}

void TQORIBXQuery::Open() {
    fActive = false;
    FollowConnection();
    fSQL.ExecQuery();
    try {
        fSQL.Next();
    } catch (...) {
        fSQL.Close();
        throw;
    }
    fActive = true;
}

void TQORIBXQuery::Close() {
    fSQL.Close();
    fActive = false;
}

void TQORIBXQuery::Next() {
    if (!fSQL.Eof()) fSQL.Next();
}

bool TQORIBXQuery::HasCursor() const {
    return fSQL.StatementType() == isc_info_sql_stmt_select || fSQL.StatementType() == isc_info_sql_stmt_select_for_upd;
}

void TQORIBXQuery::First() {
    if (fSQL.HasRow() && fSQL.RecNo() == 1) return;
    if (fSQL.ShowSingletonRowAgain()) return;
    // Only a SELECT is run again; anything else would repeat its changes.
    if (!fActive || !HasCursor()) return;
    Close();
    Open();
}

void TQORIBXQuery::Last() {
    if (fSQL.ShowSingletonRowAgain()) return;
    if (fActive) fSQL.Last();
}

void TQORIBXQuery::ExecSQL() {
    fActive = false;
    FollowConnection();
    fSQL.ExecQuery();
    // An EXECUTE PROCEDURE shows its output values in the fields; a cursor has nobody to read it.
    if (fSQL.Open())
        fSQL.Close();
    else
        fSQL.Next();
}

}  // namespace qor
