/*
 * A thin layer over the Firebird client API. TIBDatabase attaches with a parameter block built
 * from "name=value" lines. TIBTransaction starts with a block built from parameter words.
 * TIBDatabaseInfo reads database information items. A database keeps lists of the transactions and
 * statement objects registered with it. Closing it ends each active transaction, frees the
 * statement handles and then detaches. Components ask each other for free notification so that a
 * removed one leaves these lists and pointers. Client status vectors become EIBError through
 * IBCheck.
 */
#include "qorIBAttachment.h"

#include "qorIBSQL.h"
#include "qorUtils.h"

#include <algorithm>
#include <cstdint>

namespace qor {

namespace {

// Splits "name=value" into its lower-cased, trimmed name and everything after the first "=".
bool SplitParam(const std::string& aLine, std::string& aName, std::string& aValue) {
    // A line without "=" is all name with an empty value. The value is not trimmed, so "user_name
    // = a" yields the value " a".
    const auto eq = aLine.find('=');
    aName = qorLowerCase(qorTrim(eq == std::string::npos ? aLine : aLine.substr(0, eq)));
    aValue = eq == std::string::npos ? std::string() : aLine.substr(eq + 1);
    // False for an empty name, as in "=x" or a blank line.
    return !aName.empty();
}

// Removes every entry equal to the item.
template <typename T>
void Unregister(std::vector<T*>& aList, const TComponent* aItem) {
    // Compared as components: the one going away is already past its own destructor, so it must
    // not be cast down to T.
    aList.erase(std::remove_if(aList.begin(), aList.end(),
                               [aItem](T* p) { return static_cast<const TComponent*>(p) == aItem; }),
                aList.end());
}

void AddDpbString(std::string& aDpb, char aTag, const std::string& aName, const std::string& aValue) {
    // A string item carries a one-byte length, so 255 bytes is the limit. The error names the
    // parameter, never its value.
    if (aValue.size() > 255) throw EIBError("Database parameter \"" + aName + "\" is longer than 255 bytes");
    aDpb += aTag;
    aDpb += char(aValue.size());
    aDpb += aValue;
}

// The database parameter block for a parameter list; unknown names are refused so that a
// misspelt parameter does not silently attach with other settings than intended. Error texts
// name a parameter by its name only: a value (a password) never appears in them.
std::string BuildDPB(const std::vector<std::string>& aParams, int aConnectTimeout) {
    // The block starts with its version byte.
    std::string dpb(1, char(isc_dpb_version1));
    if (aConnectTimeout > 0) {
        const ISC_LONG seconds = aConnectTimeout;
        dpb += char(isc_dpb_connect_timeout);
        // The timeout is written as a 4-byte length followed by the value, least significant byte
        // first: 30 seconds gives 4, 0x1E, 0, 0, 0.
        dpb += char(sizeof seconds);
        // The client reads the value in its own byte order (little endian on the wire).
        for (std::size_t i = 0; i < sizeof seconds; ++i) dpb += char((static_cast<std::uint32_t>(seconds) >> (8 * i)) & 0xFF);
    }
    for (std::size_t i = 0; i < aParams.size(); ++i) {
        const std::string& line = aParams[i];
        // Blank lines are skipped. Any other line without "=" is refused, with its 1-based line
        // number in the error.
        if (line.find('=') == std::string::npos) {
            if (qorTrim(line).empty()) continue;
            throw EIBError("Database parameter line " + std::to_string(i + 1) + " has no \"=\" (name=value expected)");
        }
        std::string name, value;
        // A line with an empty name such as "=x" is skipped silently.
        if (!SplitParam(line, name, value)) continue;
        // "isc_dpb_user_name" is taken the same as "user_name". Names are already lower-cased by
        // SplitParam.
        if (name.rfind("isc_dpb_", 0) == 0) name = name.substr(8);
        if (name == "user_name")
            AddDpbString(dpb, char(isc_dpb_user_name), name, value);
        else if (name == "password")
            AddDpbString(dpb, char(isc_dpb_password), name, value);
        else if (name == "sql_role_name")
            AddDpbString(dpb, char(isc_dpb_sql_role_name), name, value);
        else if (name == "lc_ctype")
            AddDpbString(dpb, char(isc_dpb_lc_ctype), name, value);
        else if (name == "lc_messages")
            AddDpbString(dpb, char(isc_dpb_lc_messages), name, value);
        else
            throw EIBError("Unknown database parameter \"" + name + "\"");
    }
    return dpb;
}

// Firebird 4 and later (on-disk structure 13): the types this client library (Firebird 3's)
// cannot carry reach it as text, each value exact both ways: INT128 and DECFLOAT as their digits,
// TIME and TIMESTAMP WITH TIME ZONE with their zone. The server converts the text back where a
// statement writes such a column.
void BindNewerTypesAsText(isc_db_handle& aHandle) {
    // The on-disk structure version is queried first. If the query fails or the answer does not
    // start with that item, nothing is bound.
    ISC_STATUS_ARRAY status;
    const char item = isc_info_ods_version;
    char buffer[16] = {};
    if (isc_database_info(status, &aHandle, 1, &item, sizeof buffer, buffer) != 0 || buffer[0] != isc_info_ods_version)
        return;
    // The answer is the item tag, a two-byte length, then the value, read by isc_vax_integer.
    const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    if (isc_vax_integer(buffer + 3, length) < 13) return;
    static const char* const binds[] = {
        "SET BIND OF INT128 TO VARCHAR(47)", "SET BIND OF DECFLOAT TO VARCHAR(50)",
        "SET BIND OF TIME WITH TIME ZONE TO VARCHAR(60)", "SET BIND OF TIMESTAMP WITH TIME ZONE TO VARCHAR(80)"};
    for (const char* bind : binds) {
        isc_tr_handle tr = 0;
        // Each statement runs without a transaction handle in dialect 3. The first failure raises,
        // and Open then detaches.
        isc_dsql_execute_immediate(status, &aHandle, &tr, 0, bind, 3, nullptr);
        IBCheck(status);
    }
}

}  // namespace

std::string IBStatusText(const ISC_STATUS* aStatus) {
    // An error is signalled by a status vector whose first element is 1 and second is nonzero.
    // Anything else gives empty text.
    if (!(aStatus[0] == 1 && aStatus[1] != 0)) return "";
    std::string text;
    char buffer[1024];
    const ISC_STATUS* p = aStatus;
    // fb_interpret advances p and writes one message per call. The messages are joined with line
    // breaks.
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!text.empty()) text += "\n";
        text += buffer;
    }
    return text;
}

void IBCheck(const ISC_STATUS* aStatus) {
    if (aStatus[0] == 1 && aStatus[1] != 0)
        throw EIBError(IBStatusText(aStatus), isc_sqlcode(aStatus), aStatus[1]);
}

std::string IBParamValue(const std::vector<std::string>& aLines, const std::string& aName) {
    // Names match without regard to case. The first matching line wins, and an absent name gives
    // an empty value.
    const std::string wanted = qorLowerCase(aName);
    for (const std::string& line : aLines) {
        std::string name, value;
        if (SplitParam(line, name, value) && name == wanted) return value;
    }
    return "";
}

// Only the first matching line is changed. Other lines with the same name stay.
void IBSetParamValue(std::vector<std::string>& aLines, const std::string& aName, const std::string& aValue) {
    const std::string wanted = qorLowerCase(aName);
    for (auto it = aLines.begin(); it != aLines.end(); ++it) {
        std::string name, value;
        if (SplitParam(*it, name, value) && name == wanted) {
            // An empty value removes the line. Otherwise only the text after "=" is replaced:
            // {"User_Name = a"} set to "b" becomes "User_Name =b".
            if (aValue.empty())
                aLines.erase(it);
            else  // the line keeps its own spelling of the name
                *it = it->substr(0, it->find('=') == std::string::npos ? it->size() : it->find('=')) + "=" + aValue;
            return;
        }
    }
    // An absent name is appended, but only with a non-empty value.
    if (!aValue.empty()) aLines.push_back(aName + "=" + aValue);
}

// ---------------------------------------------------------------------------------------------
// TIBDatabase

TIBDatabase::~TIBDatabase() {
    // Close ends the transactions and detaches.
    try {
        Close();
    } catch (const std::exception&) {
        // A failing detach at destruction has nobody left to report to.
    }
    // Each loop runs over a copy, because SetDefaultDatabase removes the transaction from
    // fTransactions while the list is walked.
    for (TIBSQL* sql : std::vector<TIBSQL*>(fSQLObjects)) sql->SetDatabase(nullptr);
    for (TIBTransaction* tr : std::vector<TIBTransaction*>(fTransactions)) tr->SetDefaultDatabase(nullptr);
}

void TIBDatabase::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    // A removed component may be in either list, so both are searched.
    Unregister(fTransactions, aComponent);
    Unregister(fSQLObjects, aComponent);
}

void TIBDatabase::SetConnected(bool aValue) {
    if (aValue)
        Open();
    else
        Close();
}

void TIBDatabase::Open() {
    if (Connected()) return;
    // A bad parameter list raises here, before any attach is tried.
    const std::string dpb = BuildDPB(Params, ConnectTimeout);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    // The handle is stored in fHandle only after IBCheck has passed, so a failed attach leaves
    // fHandle unchanged.
    isc_attach_database(status, 0, DatabaseName.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
    IBCheck(status);
    fHandle = handle;
    try {
        // When the type binds fail, the attachment is detached and fHandle reset before the error
        // is rethrown.
        BindNewerTypesAsText(fHandle);
    } catch (const EIBError&) {
        ISC_STATUS_ARRAY ignored;
        isc_detach_database(ignored, &fHandle);
        fHandle = 0;
        throw;
    }
    // AfterConnect is raised only after the attach and the binds have both succeeded.
    if (AfterConnect) AfterConnect(this);
}

void TIBDatabase::ReleaseClients() {
    for (TIBSQL* sql : std::vector<TIBSQL*>(fSQLObjects)) sql->FreeHandle();
}

void TIBDatabase::Close() {
    if (!Connected()) return;
    std::string firstError;
    // Each active transaction ends with its own DefaultAction. If that fails, it is rolled back
    // instead. If the rollback fails too, its handle is dropped and the detach ends it.
    for (TIBTransaction* tr : std::vector<TIBTransaction*>(fTransactions)) {
        if (!tr->InTransaction()) continue;
        try {
            tr->EndTransaction(tr->DefaultAction);
        } catch (const EIBError& e) {
            // Only the first error is kept. Detaching still goes ahead, and the error is rethrown
            // after AfterDisconnect.
            if (firstError.empty()) firstError = e.what();
            try {
                tr->EndTransaction(taRollback);
            } catch (const EIBError&) {
                tr->fHandle = 0;  // the detach below ends it on the server
            }
        }
    }
    // Statement handles are freed before the attachment they belong to goes.
    ReleaseClients();
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &fHandle);
    // A detach error raises only when no transaction error came first. When it raises, fHandle is
    // not cleared and AfterDisconnect is not raised.
    if (firstError.empty()) IBCheck(status);
    fHandle = 0;
    if (AfterDisconnect) AfterDisconnect(this);
    if (!firstError.empty()) throw EIBError(firstError);
}

void TIBDatabase::CreateDatabase(const std::vector<std::string>& aClauses) {
    if (Connected()) Close();
    std::string sql = "CREATE DATABASE '";
    // Single quotes in the name are doubled for the SQL literal: a'b.fdb becomes 'a''b.fdb'.
    for (char c : DatabaseName) sql += (c == '\'') ? std::string("''") : std::string(1, c);
    sql += "'";
    for (const std::string& clause : aClauses) sql += " " + clause;
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    // With a zero database handle, CREATE DATABASE executed immediately creates the database and
    // returns its attachment in handle.
    isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.c_str(), static_cast<unsigned short>(SQLDialect),
                               nullptr);
    IBCheck(status);
    fHandle = handle;
    // The new database stays attached.
    if (AfterConnect) AfterConnect(this);
}

void TIBDatabase::DropDatabase() {
    if (!Connected()) throw EIBError("Database not connected");
    // Here active transactions are rolled back whatever their DefaultAction. Unlike in Close, a
    // failure propagates at once.
    for (TIBTransaction* tr : std::vector<TIBTransaction*>(fTransactions))
        if (tr->InTransaction()) tr->EndTransaction(taRollback);
    ReleaseClients();
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &fHandle);
    IBCheck(status);
    fHandle = 0;
    if (AfterDisconnect) AfterDisconnect(this);
}

// ---------------------------------------------------------------------------------------------
// TIBTransaction

TIBTransaction::~TIBTransaction() {
    // Errors while rolling back in the destructor are swallowed.
    if (InTransaction()) {
        try {
            EndTransaction(taRollback);
        } catch (const EIBError&) {
        }
    }
    // Statement objects are let go before the database is.
    for (TIBSQL* sql : std::vector<TIBSQL*>(fSQLObjects)) sql->SetTransaction(nullptr);
    SetDefaultDatabase(nullptr);
}

void TIBTransaction::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    // The database is gone, so the handle is forgotten without a call to the server.
    if (aComponent == fDatabase) {
        fDatabase = nullptr;
        fHandle = 0;
    }
    Unregister(fSQLObjects, aComponent);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* aDatabase) {
    if (aDatabase == fDatabase) return;
    // The old database's transaction ends with DefaultAction before the switch. If that fails, the
    // error propagates and the old database stays.
    if (InTransaction()) EndTransaction(DefaultAction);
    if (fDatabase) {
        Unregister(fDatabase->fTransactions, this);
        fDatabase->RemoveFreeNotification(this);
        RemoveFreeNotification(fDatabase);
    }
    fDatabase = aDatabase;
    if (fDatabase) {
        // Registering here lets the database's Close and DropDatabase end this transaction.
        fDatabase->fTransactions.push_back(this);
        fDatabase->FreeNotification(this);
    }
}

std::string TIBTransaction::BuildTPB() const {
    // Words match without regard to case and may carry the "isc_tpb_" prefix. An unknown word
    // raises. {"concurrency", "nowait"} gives three bytes: the version, concurrency and nowait.
    static const std::pair<const char*, char> kItems[] = {
        {"consistency", char(isc_tpb_consistency)},       {"concurrency", char(isc_tpb_concurrency)},
        {"read_committed", char(isc_tpb_read_committed)}, {"rec_version", char(isc_tpb_rec_version)},
        {"no_rec_version", char(isc_tpb_no_rec_version)}, {"wait", char(isc_tpb_wait)},
        {"nowait", char(isc_tpb_nowait)},                 {"read", char(isc_tpb_read)},
        {"write", char(isc_tpb_write)},                   {"no_auto_undo", char(isc_tpb_no_auto_undo)},
    };
    std::string tpb(1, char(isc_tpb_version3));
    for (const std::string& line : Params) {
        std::string name = qorLowerCase(qorTrim(line));
        if (name.empty()) continue;
        if (name.rfind("isc_tpb_", 0) == 0) name = name.substr(8);
        const auto it = std::find_if(std::begin(kItems), std::end(kItems),
                                     [&name](const auto& item) { return name == item.first; });
        if (it == std::end(kItems)) throw EIBError("Unknown transaction parameter \"" + name + "\"");
        tpb += it->second;
    }
    return tpb;
}

void TIBTransaction::StartTransaction() {
    // Starting needs an assigned database that is attached, and no active transaction.
    if (!fDatabase) throw EIBError("Database not assigned.");
    if (!fDatabase->Connected()) throw EIBError("Database not connected");
    if (InTransaction()) throw EIBError("Transaction is active");
    const std::string tpb = BuildTPB();
    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = 0;
    isc_start_transaction(status, &handle, 1, fDatabase->Handle(), static_cast<unsigned short>(tpb.size()),
                          tpb.data());
    IBCheck(status);
    fHandle = handle;
}

void TIBTransaction::CloseCursors() {
    for (TIBSQL* sql : std::vector<TIBSQL*>(fSQLObjects)) sql->CloseCursor();
}

void TIBTransaction::EndTransaction(TTransactionAction aAction) {
    if (!InTransaction()) throw EIBError("Transaction is not active");
    // Open cursors of this transaction's statements are closed before it ends.
    CloseCursors();
    ISC_STATUS_ARRAY status;
    if (aAction == taCommit)
        isc_commit_transaction(status, &fHandle);
    else
        isc_rollback_transaction(status, &fHandle);
    IBCheck(status);
    // The handle is cleared only on success. A failed commit leaves the transaction active, so
    // Close can still roll it back.
    fHandle = 0;
}

void TIBTransaction::Commit() { EndTransaction(taCommit); }

void TIBTransaction::Rollback() { EndTransaction(taRollback); }

// The work is committed but the handle and its context stay open.
void TIBTransaction::CommitRetaining() {
    if (!InTransaction()) throw EIBError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    isc_commit_retaining(status, &fHandle);
    IBCheck(status);
}

void TIBTransaction::RollbackRetaining() {
    if (!InTransaction()) throw EIBError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &fHandle);
    IBCheck(status);
}

// ---------------------------------------------------------------------------------------------
// TIBDatabaseInfo

void TIBDatabaseInfo::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation == opRemove && aComponent == fDatabase) fDatabase = nullptr;
}

void TIBDatabaseInfo::SetDatabase(TIBDatabase* aDatabase) {
    if (fDatabase == aDatabase) return;
    if (fDatabase) {
        fDatabase->RemoveFreeNotification(this);
        RemoveFreeNotification(fDatabase);
    }
    fDatabase = aDatabase;
    if (fDatabase) fDatabase->FreeNotification(this);
}

std::vector<char> TIBDatabaseInfo::Query(const std::vector<char>& aItems, std::size_t aBufferSize) {
    if (!fDatabase) throw EIBError("Database not assigned.");
    if (!fDatabase->Connected()) throw EIBError("Database not connected");
    // An answer reported as truncated is requested again with four times the buffer, capped at
    // 32767 because the length is passed as a short: 1024, 4096, 16384, 32767.
    for (;;) {
        std::vector<char> buffer(aBufferSize);
        ISC_STATUS_ARRAY status;
        isc_database_info(status, fDatabase->Handle(), static_cast<short>(aItems.size()), aItems.data(),
                          static_cast<short>(std::min<std::size_t>(buffer.size(), 32767)), buffer.data());
        IBCheck(status);
        // A truncated answer is repeated with a larger buffer.
        bool truncated = false;
        // Each item is a tag byte, a two-byte length and that many value bytes.
        for (std::size_t p = 0; p < buffer.size();) {
            const unsigned char item = static_cast<unsigned char>(buffer[p]);
            if (item == isc_info_end) break;
            if (item == isc_info_truncated) {
                truncated = true;
                break;
            }
            // An item whose header would run past the buffer ends the scan.
            if (p + 3 > buffer.size()) break;
            p += 3 + static_cast<std::size_t>(isc_vax_integer(&buffer[p + 1], 2));
        }
        // At the cap a truncated answer is returned as it is.
        if (!truncated || aBufferSize >= 32767) return buffer;
        aBufferSize = std::min<std::size_t>(aBufferSize * 4, 32767);
    }
}

TIBDatabaseInfoValues TIBDatabaseInfo::Read() {
    const std::vector<char> items = {
        char(isc_info_version),         char(isc_info_implementation), char(isc_info_ods_version),
        char(isc_info_ods_minor_version), char(isc_info_page_size),    char(isc_info_forced_writes),
        char(isc_info_sweep_interval),  char(isc_info_db_read_only),   char(isc_info_num_buffers),
        char(isc_info_db_sql_dialect),  char(isc_info_end)};
    const std::vector<char> buffer = Query(items, 1024);
    TIBDatabaseInfoValues v;
    // Items missing from the answer keep the defaults of TIBDatabaseInfoValues.
    for (std::size_t p = 0; p + 3 <= buffer.size();) {
        const unsigned char item = static_cast<unsigned char>(buffer[p]);
        if (item == isc_info_end || item == isc_info_truncated) break;
        const std::size_t len = static_cast<std::size_t>(isc_vax_integer(&buffer[p + 1], 2));
        const char* data = &buffer[p + 3];
        if (p + 3 + len > buffer.size()) break;
        // Numeric items are read least significant byte first, over their own length.
        auto number = [&]() { return static_cast<int>(isc_vax_integer(data, static_cast<short>(len))); };
        switch (item) {
            case isc_info_version:
                // count, then counted strings: the first is the server's own version text
                if (len >= 2) {
                    // data[0] is the count of strings and data[1] the first string's length. The
                    // copy is clamped to the item's length.
                    const std::size_t strLen = static_cast<unsigned char>(data[1]);
                    v.Version.assign(data + 2, std::min(strLen, len - 2));
                }
                break;
            case isc_info_implementation:
                // After a count byte come the implementation number and then its class.
                if (len >= 3) {
                    v.DBImplementationNo = static_cast<unsigned char>(data[1]);
                    v.DBImplementationClass = static_cast<unsigned char>(data[2]);
                }
                break;
            case isc_info_ods_version: v.ODSMajorVersion = number(); break;
            case isc_info_ods_minor_version: v.ODSMinorVersion = number(); break;
            case isc_info_page_size: v.PageSize = number(); break;
            case isc_info_forced_writes: v.ForcedWrites = number(); break;
            case isc_info_sweep_interval: v.SweepInterval = number(); break;
            case isc_info_db_read_only: v.ReadOnly = number(); break;
            case isc_info_num_buffers: v.NumBuffers = number(); break;
            case isc_info_db_sql_dialect: v.DBSQLDialect = number(); break;
            default: break;
        }
        p += 3 + len;
    }
    return v;
}

std::vector<std::string> TIBDatabaseInfo::UserNames() {
    // The answer holds one user-names item for each attachment.
    const std::vector<char> buffer = Query({char(isc_info_user_names), char(isc_info_end)}, 4096);
    std::vector<std::string> names;
    for (std::size_t p = 0; p + 3 <= buffer.size();) {
        const unsigned char item = static_cast<unsigned char>(buffer[p]);
        // The scan stops at the first other item, such as the end or truncated marker.
        if (item != isc_info_user_names) break;
        const std::size_t len = static_cast<std::size_t>(isc_vax_integer(&buffer[p + 1], 2));
        // An item that runs past the buffer, or has length zero, ends the scan.
        if (p + 3 + len > buffer.size() || len == 0) break;
        // each entry: a counted string
        const std::size_t nameLen = static_cast<unsigned char>(buffer[p + 3]);
        // The counted name is clamped to the item length less its count byte.
        names.emplace_back(&buffer[p + 4], std::min(nameLen, len - 1));
        p += 3 + len;
    }
    return names;
}

}  // namespace qor
