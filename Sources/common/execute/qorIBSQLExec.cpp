/*
 * Runs a parsed script's statements against an InterBase/Firebird connection, one statement at a
 * time. ExecuteScript resets the counters, creates one query and passes each enabled statement
 * through ExecStatement to a handler for its kind. DDL and description updates commit at once,
 * while INSERT, UPDATE and DELETE stay pending until the next commit, so a failure rolls back all
 * of them since that commit. CONNECT, RECONNECT and CREATE DATABASE reattach the connection;
 * CREATE DATABASE also saves the host's attachment settings, which RestoreAttachment puts back at
 * the run's end. Blob parameters are read from the file that SET BLOBFILE opens, and every logged
 * or reported text passes through HidePassword.
 */
#include "qorIBSQLExec.h"

#include "qorConnectionIBX.h"
#include "qorDatabaseStatement.h"
#include "qorKeywords.h"
#include "qorProcessMessages.h"
#include "qorUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace qor {

namespace {

// Size of the read buffer allocated when a blob file opens; ReadBlobValue reads a value in pieces
// of at most this many bytes.
constexpr std::size_t kBlobChunk = 1048576;

// Kinds the run attaches the connection for: those that change the database.
bool NeedsAttachment(TStatType aTyp) { return qorChangesDatabase(aTyp); }

// The kinds of statement the executor runs; every other one it skips.
bool IsRun(TStatType aTyp) {
    // Connection control, SET BLOBFILE and COMMIT run even when qorChangesDatabase does not count
    // them; any other kind runs only if it changes the database.
    switch (aTyp) {
        case stConnect:
        case stReconnect:
        case stCreateDb:
        case stSetBlobFile:
        case st_Commit: return true;
        default: return NeedsAttachment(aTyp);
    }
}

// The first line of a statement's text that is not empty.
std::string FirstTextLine(const TStatement& aStatement) {
    // The text is trimmed and split into lines, and the first non-blank line is returned trimmed;
    // an all-blank text falls back to the caption.
    for (const std::string& line : qorSplitLines(qorTrim(aStatement.DisplayText())))
        if (!qorTrim(line).empty()) return qorTrim(line);
    return aStatement.Caption();
}

// Statements whose text the server stores in the catalogue.
bool IsMetadataStatement(TStatType aTyp) {
    // These kinds decide whether MatchAttachmentCharSet moves a non-UTF8 attachment to UTF8 when
    // their text or description holds non-ASCII bytes.
    switch (aTyp) {
        case stStatement:
        case stProcedure:
        case stTrigger:
        case stPackage:
        case stDescription: return true;
        default: return false;
    }
}

bool HasNonAsciiByte(const std::string& aText) {
    // Any byte of 0x80 or above counts, so plain ASCII text returns false.
    return std::any_of(aText.begin(), aText.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Eight hexadecimal digits (either case).
std::optional<unsigned long> HexGroup(std::string_view aText) {
    // Exactly eight characters are required. For example "0000001A" gives 26, while "0000001G" or
    // a seven-digit group gives nullopt.
    if (aText.size() != 8) return std::nullopt;
    unsigned long value = 0;
    for (char c : aText) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                      ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                      ? c - 'A' + 10
                                                                        : -1;
        if (digit < 0) return std::nullopt;
        // Eight hex digits fit in 32 bits, which unsigned long always holds, so the value cannot
        // overflow.
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return value;
}

// A parameter that refers to a value in the blob file: "H" + offset + "_" + length, both as
// eight hexadecimal digits.
bool IsBlobReference(std::string_view aName, unsigned long& aOffset, unsigned long& aCount) {
    // The layout is checked by position: 'H' or 'h' at 0, hex digits at 1–8, '_' at 9 and hex
    // digits at 10–17. "H0000001A_00000010" yields offset 26 and count 16; on any mismatch the
    // outputs are left untouched.
    if (aName.size() != 18 || (aName[0] != 'H' && aName[0] != 'h') || aName[9] != '_') return false;
    const auto offset = HexGroup(aName.substr(1, 8));
    const auto count = HexGroup(aName.substr(10, 8));
    if (!offset || !count) return false;
    aOffset = *offset;
    aCount = *count;
    return true;
}

// The system table UPDATE that writes the description of an object of kind aObjType, as three
// lines, with the parameter values it needs; empty for kinds without a description column.
struct TDescriptionUpdate {
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Values;
};

// Looks up st.ObjType in the table. For dboField the text updates rdb$relation_fields with a where
// line and an and line, binding TBLNAME to OwnName and FLDNAME to ObjName. dboDatabase gets no
// where line and no values, and kinds missing from the table get an empty text.
TDescriptionUpdate DescriptionUpdate(const TStatement& st) {
    struct Target {
        TDbObject Kind;
        const char* Table;
        const char* Where;
        const char* And;
        const char* ObjParam;  // bound to ObjName, or to OwnName when And is given
    };
    static const Target targets[] = {
        {dboTable, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr, "TBLNAME"},
        {dboView, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr, "TBLNAME"},
        {dboProcedure, "update rdb$procedures", "where Rdb$procedure_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboTrigger, "update rdb$triggers", "where Rdb$trigger_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboFunction, "update rdb$functions", "where Rdb$function_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboException, "update rdb$exceptions", "where Rdb$exception_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboIndex, "update rdb$indices", "where Rdb$index_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboDomain, "update rdb$fields", "where Rdb$field_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboGenerator, "update Rdb$Generators", "where Rdb$Generator_name = :OBJNAME", nullptr, "OBJNAME"},
        {dboField, "update rdb$relation_fields", "where Rdb$relation_name = :TBLNAME",
         "and Rdb$field_name = :FLDNAME", "TBLNAME"},
        {dboParam, "update rdb$procedure_parameters", "where Rdb$procedure_name = :OBJNAME",
         "and Rdb$parameter_name = :FLDNAME", "OBJNAME"},
        {dboDatabase, "update rdb$database", nullptr, nullptr, nullptr},
        {dboRole, "update rdb$Roles", "where Rdb$Role_name = :OBJNAME", nullptr, "OBJNAME"},
    };
    TDescriptionUpdate update;
    const auto it = std::find_if(std::begin(targets), std::end(targets),
                                 [&](const Target& t) { return t.Kind == st.ObjType; });
    if (it == std::end(targets)) return update;
    // The lines are joined with CRLF. DESCRIPTION is always a parameter, which WriteDescription
    // binds.
    update.Text = std::string(it->Table) + "\r\nset rdb$description = :DESCRIPTION";
    if (it->Where) update.Text += "\r\n" + std::string(it->Where);
    if (it->And) {
        update.Text += "\r\n" + std::string(it->And);
        update.Values.emplace_back(it->ObjParam, st.OwnName);
        update.Values.emplace_back("FLDNAME", st.ObjName);
    } else if (it->ObjParam) {
        update.Values.emplace_back(it->ObjParam, st.ObjName);
    }
    return update;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TIBSQLExec::TSavedAttachment {
    // The attachment object the settings were read from. It stays null when the connection is not
    // an IBX one, and then only Options and ServerOptions are restored.
    TIBDatabase* Database = nullptr;
    std::string DatabaseName;
    std::vector<std::string> Params;
    int SQLDialect = 3;
    TConnectionOptions Options;
    TIBEngineOptions ServerOptions;
};

TIBSQLExec::TIBSQLExec() { fDatabaseType = dbInterBase; }

TIBSQLExec::~TIBSQLExec() {
    // The run's query refers to the connection: release it while the connection is known.
    fQuery.reset();
}

void TIBSQLExec::Notification(TComponent* aComponent, TOperation Operation) {
    // Computed before the base handler runs, while fQORConnection still holds the value the
    // notification is compared with.
    const bool connectionGone = Operation == opRemove && aComponent == fQORConnection;
    TSQLExec::Notification(aComponent, Operation);
    // A query never outlives its connection.
    if (connectionGone) fQuery.reset();
}

std::string TIBSQLExec::NotAssignedText() const {
    return ClassName() + "(" + Name + "): Connection property not assigned.";
}

std::string TIBSQLExec::NoQueryText() const {
    return ClassName() + "(" + Name + "): The connection gives no query.";
}

// Masks every password remembered during the run plus the one in ConnectionOptions. The list is
// copied, so sorting leaves fHiddenPasswords in its insertion order.
std::string TIBSQLExec::HidePassword(const std::string& aText) const {
    std::string text = aText;
    // Longer passwords first: a shorter one inside a longer one would leave the rest visible.
    std::vector<std::string> passwords = fHiddenPasswords;
    passwords.push_back(ConnectionOptions.Password);
    std::sort(passwords.begin(), passwords.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& password : passwords) text = qorMaskPassword(text, password);
    return text;
}

void TIBSQLExec::RememberPassword(const std::string& aPassword) {
    // Empty passwords and duplicates are not stored, so each value is masked once.
    if (aPassword.empty()) return;
    if (std::find(fHiddenPasswords.begin(), fHiddenPasswords.end(), aPassword) == fHiddenPasswords.end())
        fHiddenPasswords.push_back(aPassword);
}

// Collects the passwords written in CONNECT and CREATE DATABASE texts before anything runs, so
// that even the first log line of such a statement is masked.
void TIBSQLExec::RememberScriptPasswords() {
    for (int i = 0; i < StatementsCount(); ++i) {
        const TStatement& st = *Statement(i);
        if (st.Typ != stConnect && st.Typ != stCreateDb) continue;
        TDatabaseStatement read;
        qorReadDatabaseStatement(st.TextStr(), read);
        if (read.Password) RememberPassword(*read.Password);
    }
}

// Every log and error path of this class goes through HidePassword before it reaches the base
// handlers.
void TIBSQLExec::DoLogNextLine(const std::string& aText) { TSQLExec::DoLogNextLine(HidePassword(aText)); }

void TIBSQLExec::DoErrorMessage(const std::string& aText) { TSQLExec::DoErrorMessage(HidePassword(aText)); }

void TIBSQLExec::ReportError(const std::string& aText, TObject* aObj) { DoMsgErr(HidePassword(aText), aObj); }

void TIBSQLExec::ReportWarning(const std::string& aText, TObject* aObj) { DoMsgWrn(HidePassword(aText), aObj); }

// The header goes on its own line and each line of the text gets the prefix; skipped statements,
// for example, are written with "// " in front.
void TIBSQLExec::LogLines(const std::string& aHeader, const std::string& aText, const std::string& aPrefix) {
    DoLogNextLine(aHeader);
    for (const std::string& line : qorSplitLines(aText)) DoLogNextLine(aPrefix + line);
}

template <typename TAction>
std::string TIBSQLExec::CollectConnectionErrors(TAction aAction) {
    std::string errors;
    TErrorMessageEvent saved = std::move(fQORConnection->OnErrorMessage);
    fQORConnection->OnErrorMessage = [&errors](TObject*, const std::string& aText) {
        if (!errors.empty()) errors += "\r\n";
        errors += aText;
    };
    try {
        aAction();
    } catch (const std::exception& e) {
        if (!errors.empty()) errors += "\r\n";
        errors += e.what();
    }
    if (fQORConnection) fQORConnection->OnErrorMessage = std::move(saved);
    return HidePassword(errors);
}

void TIBSQLExec::CommitPending() {
    // Commits only when a transaction is open; the pending count is zeroed either way, since
    // nothing is left to undo.
    if (fQORConnection->InTransaction()) fQORConnection->Commit();
    fPendingData = 0;
}

void TIBSQLExec::RollbackQuietly() {
    // The count is taken and zeroed before rolling back, so it is reset even when there is no
    // connection or no open transaction.
    const int undone = fPendingData;
    fPendingData = 0;
    if (!fQORConnection) return;
    try {
        if (!fQORConnection->InTransaction()) return;
        fQORConnection->Rollback();
    } catch (const std::exception& e) {
        // A failing rollback is only a warning and writes no undo line.
        ReportWarning(e.what(), fCurrentStatement);
        return;
    }
    // Data statements that ran without error are lost here: the log says so.
    if (undone > 0)
        DoLogNextLine("< Rollback undid " + std::to_string(undone) + " earlier data statement" +
                      (undone == 1 ? "" : "s") + " >");
}

std::string TIBSQLExec::QuoteName(const std::string& aIdent) const {
    // Quoting follows the server version and SQL dialect held in IBServerOptions.
    return QuoteIdentByDialect(aIdent, dbInterBase, IBServerOptions.SQLServerVersion, IBServerOptions.SQLDialect);
}

void TIBSQLExec::AssignConnectionOptions() {
    // Pushes the executor's ConnectionOptions and IBServerOptions into the connection, which the
    // attach calls that follow rely on; does nothing without a connection.
    if (!fQORConnection) return;
    fQORConnection->SetConnectionOptions(ConnectionOptions);
    fQORConnection->SetIBServerOptions(IBServerOptions);
}

// ---------------------------------------------------------------------------------------------
// Running the list

namespace {

// Marks a run as going on for as long as it exists.
class TRunGuard {
public:
    // Sets the flag on construction and clears it in the destructor, so every way out of a run,
    // including early returns and exceptions, leaves fRunning false.
    explicit TRunGuard(bool& aRunning) : fRunning(aRunning) { fRunning = true; }
    ~TRunGuard() { fRunning = false; }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;

private:
    bool& fRunning;
};

}  // namespace

std::string TIBSQLExec::RunningText() const {
    return ClassName() + "(" + Name + "): A script is being executed already.";
}

void TIBSQLExec::RefuseWhileRunning() {
    // The running run owns Errors, the current statement and the collected messages: the
    // refusal is shown, but counted and stored nowhere.
    const std::string text = RunningText();
    // Shown through the host's error handler when there is one, otherwise in a message box.
    if (OnErrorMessage)
        OnErrorMessage(this, text);
    else
        ShowMessage(text);
}

bool TIBSQLExec::ExecuteScript() {
    // A nested call, such as one made from an event handler during a run, is refused without
    // touching the running run's state.
    if (fRunning) {
        RefuseWhileRunning();
        return false;
    }
    TRunGuard running(fRunning);
    // All per-run state is reset before the empty-list check, so an empty list returns true with
    // Errors and Skipped at zero.
    Errors = 0;
    Skipped = 0;
    fCurrentStatement = nullptr;
    fPendingData = 0;
    fSavedAttachment.reset();
    MsgManager().Clear();
    const int count = StatementsCount();
    if (count == 0) {
        DoLogNextLine("Update script is empty.");
        return true;
    }
    if (!fQORConnection) {
        ReportError(NotAssignedText());
        return false;
    }
    // The executor's options are refreshed from the connection at each run, and the remembered
    // passwords start afresh.
    ConnectionOptions.Assign(fQORConnection->ConnectionOptions());
    fHiddenPasswords.clear();
    RememberScriptPasswords();
    // Remembered so that a connection found detached is detached again at the end.
    const bool wasConnected = fQORConnection->Connected();
    fQuery = fQORConnection->CreateQuery();
    if (!fQuery) {
        ReportError(NoQueryText());
        return false;
    }

    DoLogNextLine("Updating target database...");
    DoProgressUpdate(0, count - 1);
    bool result = true;
    bool stopped = false;
    // BreakOnError is checked at the top of the next pass, so the failing statement is fully
    // reported before the run stops. A stop request ends the run with result false.
    for (int i = 0; i < count; ++i) {
        if (!result && BreakOnError) {
            DoLogNextLine("< Break on Error! >");
            break;
        }
        if (qorStopRequested()) {
            result = false;
            stopped = true;
            DoLogNextLine("< Stopped on request! >");
            break;
        }
        DoBeforeStatementExecute(i);
        // Handlers may have shortened the list.
        TStatement* st = Statement(i);
        if (!st) break;
        // Disabled statements, such as those already run by ExecuteStatement, are logged as
        // skipped but not counted in Skipped.
        if (!st->Disabled) {
            if (!ExecStatement(st)) result = false;
        } else if (GetShowFullLog()) {
            LogLines("< Skipping statement >:", st->DisplayText(), "// ");
        } else {
            DoLogNextLine("< Skipping statement >: " + st->Caption());
        }
        DoProgressUpdate(i, count - 1);
        DoAfterStatementExecute(i);
        qorProcessMessages();
    }
    // The blob file and the query are released before the final commit, which may detach the
    // connection.
    fCurrentStatement = nullptr;
    CloseBlobFile();
    fQuery.reset();

    if (fQORConnection) {
        const std::string errors = CollectConnectionErrors([&] {
            // The final commit makes the pending data statements permanent. A saved attachment is
            // then restored; otherwise a connection that was detached at the start is detached
            // again. Any error collected here fails the run.
            if (fQORConnection->InTransaction()) fQORConnection->Commit();
            fPendingData = 0;
            if (fSavedAttachment)
                RestoreAttachment(wasConnected);
            else if (!wasConnected)
                fQORConnection->SetConnected(false);
        });
        if (!errors.empty()) {
            ReportError(errors);
            result = false;
        }
    }
    fSavedAttachment.reset();
    // A nonzero Errors fails the run whatever result holds.
    if (Errors != 0) {
        DoLogNextLine("< Script executed: " + std::to_string(Errors) + " errors... >");
        return false;
    }
    // A stopped run is not reported as a successful one: its stop line ends the log.
    if (!stopped) DoLogNextLine("< Script executed succesfully! >");
    return result;
}

void TIBSQLExec::LogStatement(const TStatement& st) {
    if (GetShowFullLog())
        LogLines("< Exec SQL >:", qorTrim(st.DisplayText()));
    else
        DoLogNextLine("< Exec SQL >: " + st.Caption());
}

bool TIBSQLExec::ExecStatement(TStatement* st) {
    fCurrentStatement = st;
    // SET NAMES only records the database character set for later statements, so it needs neither
    // a connection nor a query.
    if (st->Typ == stSetNames) {
        IBServerOptions.SetDBCharSet(st->ObjName);
        return true;
    }
    if (!fQORConnection || !fQuery) {
        ReportError(fQORConnection ? NoQueryText() : NotAssignedText(), st);
        return false;
    }
    // Attach errors go to the connection's own handler; the statement then reports its failure.
    if (!fQORConnection->Connected() && NeedsAttachment(st->Typ)) fQORConnection->SetConnected(true);
    if (!IsRun(st->Typ)) {
        // A comment is no statement; SELECT and the SET statements the server takes from isql
        // only are not run: the log says so, with the statement's first line.
        if (st->Typ != stComment) {
            ++Skipped;
            DoLogNextLine("< Skipping statement >: " + FirstTextLine(*st));
        }
        return true;
    }
    // Runs before logging and execution, so the statement executes on an attachment whose
    // character set fits its text.
    MatchAttachmentCharSet(*st);
    LogStatement(*st);
    switch (st->Typ) {
        case stConnect: return ExecConnect(st);
        case stReconnect: return ExecReconnect(st);
        case stCreateDb: return ExecCreateDatabase(st);
        case stSetBlobFile: return ExecSetBlobFile(st);
        case stStatement:
        case stProcedure:
        case stTrigger:
        case stPackage: return ExecDDL(st);
        case stDescription: return ExecDescription(st);
        case stInsert:
        case stUpdate:
        case stDelete: return ExecDML(st);
        // A block is executed as written: its variables are no parameters.
        case stExecuteBlock: return ExecDDL(st);
        case st_Commit: return ExecCommit(st);
        default: return true;
    }
}

template <typename TSetup>
bool TIBSQLExec::RunQuery(TStatement* st, bool aParamCheck, bool aCommit, TSetup aSetup) {
    TQORQuery& q = *fQuery;
    bool ok = false;
    try {
        if (aCommit) CommitPending();
        fQORConnection->StartTransaction();
        q.SetParamCheck(aParamCheck);
        q.Params().Clear();
        if (aSetup(q)) {
            q.ExecSQL();
            if (aCommit)
                CommitPending();
            else
                ++fPendingData;
            ok = true;
        }
    } catch (const std::exception& e) {
        ReportError(e.what(), st);
    }
    q.SQL().Clear();
    q.SetParamCheck(true);
    // A failed data statement also undoes the data statements executed since the last commit.
    if (!ok) RollbackQuietly();
    return ok;
}

void TIBSQLExec::MatchAttachmentCharSet(const TStatement& st) {
    // Only an attached IBX connection whose database character set is empty or NONE is switched.
    auto* ibx = dynamic_cast<TQORConnectionIBX*>(fQORConnection);
    if (!ibx || !ibx->Database() || !ibx->Connected()) return;
    const std::string& dbCharSet = ibx->IBServerOptions().DBCharSet();
    if (!dbCharSet.empty() && dbCharSet != "NONE") return;
    const bool utf8 = qorSameText(ibx->Database()->ParamValue("lc_ctype"), "UTF8");
    std::string wanted;
    // Non-ASCII metadata or descriptions on a non-UTF8 attachment need UTF8, and data statements
    // on a UTF8 attachment go back to NONE; anything else leaves the attachment as it is.
    if (IsMetadataStatement(st.Typ) && !utf8 && (HasNonAsciiByte(st.TextStr()) || HasNonAsciiByte(st.Description)))
        wanted = "UTF8";
    else if ((st.Typ == stInsert || st.Typ == stUpdate || st.Typ == stDelete) && utf8)
        wanted = "NONE";
    if (wanted.empty()) return;
    const std::string errors = CollectConnectionErrors([&] {
        // Pending data is committed first so that it is not lost with the old attachment. Failures
        // are only warnings, and the statement still runs.
        CommitPending();
        fQORConnection->ReConnect(wanted);
    });
    if (!errors.empty()) ReportWarning(errors, fCurrentStatement);
}

bool TIBSQLExec::ExecDDL(TStatement* st) {
    // If the lazy attach in ExecStatement failed, this reports it instead of running the query.
    if (!fQORConnection->Connected()) {
        ReportError("Disconnected from database...", st);
        return false;
    }
    // DDL texts may hold colons (PSQL variables): no parameters.
    return RunQuery(st, false, true, [st](TQORQuery& q) {
        q.SQL().SetText(st->TextStr());
        return true;
    });
}

bool TIBSQLExec::ExecDML(TStatement* st) {
    // No commit: data statements wait for the commit before the next DDL statement or the
    // run's end; a failing one rolls back those pending since the last commit.
    return RunQuery(st, true, false, [this, st](TQORQuery& q) {
        q.SQL().SetText(st->TextStr());
        // Parameter checking is on here, so ':' names in the text become parameters; a statement
        // without any needs no values.
        return q.Params().Count() == 0 || SetStatementParams();
    });
}

bool TIBSQLExec::SetStatementParams() {
    TQORParams& params = fQuery->Params();
    // Each parameter is either a blob reference read from the open blob file or a value supplied
    // by OnGetParamValue. The first failure stops the filling and fails the statement.
    for (int i = 0; i < params.Count(); ++i) {
        TQORParam& param = params[i];
        unsigned long offset = 0;
        unsigned long count = 0;
        const bool blobReference = IsBlobReference(param.Name(), offset, count);
        if (blobReference && fBlobFile.is_open()) {
            std::string value;
            if (!ReadBlobValue(offset, count, value)) return false;
            param.SetAsBytes(std::move(value));
            continue;
        }
        GetParamValue(param);
        // A blob reference without an open blob file may still get a value from the handler; only
        // when it stays null is that an error.
        if (blobReference && param.IsNull()) {
            ReportError("No BlobFile open for parameter " + param.Name() + ".", fCurrentStatement);
            return false;
        }
    }
    return true;
}

bool TIBSQLExec::ReadBlobValue(unsigned long aOffset, unsigned long aCount, std::string& aValue) {
    aValue.clear();
    // The stream state is cleared first, because an earlier short read leaves eof or fail set, and
    // that would block the seek.
    fBlobFile.clear();
    fBlobFile.seekg(static_cast<std::streamoff>(aOffset));
    std::size_t left = aCount;
    while (left > 0 && fBlobFile) {
        // At most one buffer is read per pass, and a short read means the file ended before aCount
        // bytes. For example, a count of 3,000,000 with a 1,048,576-byte buffer takes reads of
        // 1,048,576, 1,048,576 and 902,848 bytes.
        const std::size_t chunk = std::min(left, fBlobBuffer.size());
        fBlobFile.read(fBlobBuffer.data(), static_cast<std::streamsize>(chunk));
        const std::size_t got = static_cast<std::size_t>(fBlobFile.gcount());
        aValue.append(fBlobBuffer.data(), got);
        left -= got;
        if (got < chunk) break;
    }
    // A zero count returns true with an empty value.
    if (left == 0) return true;
    ReportError("BlobFile read error: " + std::to_string(aCount) + " bytes at offset " + std::to_string(aOffset) +
                    " of " + BlobFileName + ".",
                fCurrentStatement);
    return false;
}

void TIBSQLExec::GetParamValue(TQORParam& aParam) {
    // Cleared first, so a parameter the handler leaves alone, or that no handler sees, stays null.
    aParam.Clear();
    if (OnGetParamValue) OnGetParamValue(this, &aParam);
}

bool TIBSQLExec::ExecSetBlobFile(TStatement* st) {
    CloseBlobFile();
    std::filesystem::path name(st->ObjName);
    // A bare file name is taken relative to the script file's directory, as NameBlobFile writes it
    // for a kept script. A name with a directory is used as given.
    if (!name.has_parent_path()) {
        if (ScriptFileName.empty()) {
            ReportError("ScriptFileName not specified (for BlobFile).", st);
            return false;
        }
        name = std::filesystem::path(ScriptFileName).parent_path() / name;
    }
    BlobFileName = name.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        ReportError("BlobFile not found: " + BlobFileName, st);
        return false;
    }
    fBlobFile.open(name, std::ios::binary | std::ios::in);
    if (!fBlobFile.is_open()) {
        ReportError("Cannot open BlobFile: " + BlobFileName, st);
        return false;
    }
    // The buffer is allocated only once the file has opened; CloseBlobFile releases it again.
    fBlobBuffer.resize(kBlobChunk);
    return true;
}

void TIBSQLExec::CloseBlobFile() {
    if (fBlobFile.is_open()) fBlobFile.close();
    fBlobFile.clear();
    // Swapping with an empty vector frees the buffer's memory, which clear() would keep.
    std::vector<char>().swap(fBlobBuffer);
}

bool TIBSQLExec::ExecDescription(TStatement* st) {
    if (GetShowFullLog()) {
        LogLines("< Update Description >:", qorTrim(st->DisplayText()));
    } else {
        DoLogNextLine("<Update Description>");
    }
    return WriteDescription(st);
}

bool TIBSQLExec::WriteDescription(TStatement* st) {
    return RunQuery(st, true, true, [this, st](TQORQuery& q) {
        // In udComment mode the statement's own text runs; any other mode writes rdb$description
        // through a generated UPDATE.
        if (IBServerOptions.IBCompareOptions.UpdateDescriptionMode == udComment) {
            q.SQL().SetText(st->TextStr());
            return true;
        }
        // Names and text go in as parameters: apostrophes and quotes need no escaping.
        const TDescriptionUpdate update = DescriptionUpdate(*st);
        q.SQL().SetText(update.Text);
        // Parameters are bound only when the object kind has an UPDATE.
        if (!update.Text.empty()) {
            q.ParamByName("DESCRIPTION").SetAsString(st->Description);
            for (const auto& [param, value] : update.Values) q.ParamByName(param).SetAsString(value);
        }
        return true;
    });
}

bool TIBSQLExec::ExecConnect(TStatement* st) {
    // Detaching commits what ran before.
    fPendingData = 0;
    const std::string errors = CollectConnectionErrors([&] {
        if (fQORConnection->Connected()) fQORConnection->SetConnected(false);
        if (st->Typ == stConnect) {
            // Only CONNECT parses its text into ConnectionOptions. Its password is remembered at
            // once, so later messages mask it.
            ParseConnect(st->TextStr());
            RememberPassword(ConnectionOptions.Password);
        }
        AssignConnectionOptions();
        fQORConnection->SetConnected(true);
    });
    // Success is judged by Connected() rather than by the collected errors, which only supply the
    // reported text.
    if (!fQORConnection->Connected()) {
        ReportError(errors.empty() ? "Disconnected from database..." : errors, st);
        return false;
    }
    // The Firebird connection attaches with the settings of the host's attachment object, which
    // the statement leaves alone: the line names the database actually attached.
    const std::string& attached = fQORConnection->ConnectionOptions().DatabaseName;
    DoLogNextLine("Connect: \"" + attached + "\"");
    // What the attachment uses: the connection adopts the database's dialect and character set.
    const TIBEngineOptions& options = fQORConnection->IBServerOptions();
    std::string line = "Dialect: " + std::to_string(options.SQLDialect) + ".";
    if (!options.DBCharSet().empty()) line += " DBCharSet: " + options.DBCharSet() + ".";
    DoLogNextLine(line);
    const std::string& named = ConnectionOptions.DatabaseName;
    // The warning is given only when CONNECT named a database that, compared by qorSameText,
    // matches neither the attached name nor the connection string.
    if (st->Typ == stConnect && !named.empty() && !qorSameText(named, attached) &&
        !qorSameText(named, fQORConnection->DBConnectionString()))
        ReportWarning("CONNECT names \"" + named + "\": the connection's own attachment settings apply.", st);
    return true;
}

bool TIBSQLExec::ExecReconnect(TStatement* st) {
    DoLogNextLine("ReConnect...");
    // Detaching commits what ran before.
    fPendingData = 0;
    const std::string errors = CollectConnectionErrors([&] {
        // Reattaches with the current ConnectionOptions and IBServerOptions; unlike CONNECT, it
        // parses no text.
        fQORConnection->SetConnected(false);
        AssignConnectionOptions();
        fQORConnection->SetConnected(true);
    });
    if (fQORConnection->Connected()) return true;
    ReportError(errors.empty() ? "Disconnected from database..." : errors, st);
    return false;
}

// The database to create is the statement's: the Firebird connection creates and attaches what
// its attachment object names, so for the rest of the run the object names the new database
// (and the user, password and role the statement gives). The host's settings are saved first
// and put back when the run ends; a connection attached before the run is attached to the
// host's database again.
bool TIBSQLExec::ExecCreateDatabase(TStatement* st) {
    TDatabaseStatement settings;
    // The text must parse as a CREATE clause; otherwise the statement fails before anything is
    // detached.
    if (!qorReadDatabaseStatement(st->TextStr(), settings) || !settings.Create) {
        ReportError(std::string(qorUnknownDatabaseClause), st);
        return false;
    }
    if (settings.Password) RememberPassword(*settings.Password);
    auto* ibx = dynamic_cast<TQORConnectionIBX*>(fQORConnection);
    TIBDatabase* object = ibx ? ibx->Database() : nullptr;
    bool created = false;
    const std::string errors = CollectConnectionErrors([&] {
        fQORConnection->SetConnected(false);
        fPendingData = 0;
        // Settings are saved only at the first CREATE DATABASE of a run, so a second one still
        // leads back to the host's original attachment.
        if (!fSavedAttachment) {
            auto saved = std::make_unique<TSavedAttachment>();
            if (object) {
                saved->Database = object;
                saved->DatabaseName = object->DatabaseName;
                saved->Params = object->Params;
                saved->SQLDialect = object->SQLDialect;
            }
            saved->Options.Assign(fQORConnection->ConnectionOptions());
            saved->ServerOptions.Assign(fQORConnection->IBServerOptions());
            fSavedAttachment = std::move(saved);
        }
        ConnectionOptions.DatabaseName = settings.DatabaseName;
        if (settings.UserName) ConnectionOptions.UserName = *settings.UserName;
        if (settings.Password) ConnectionOptions.Password = *settings.Password;
        if (settings.RoleName) ConnectionOptions.RoleName = *settings.RoleName;
        AssignConnectionOptions();
        if (object) {
            // The new database is attached with the credentials the statement gives.
            if (settings.UserName) object->SetParamValue("user_name", *settings.UserName);
            if (settings.Password) object->SetParamValue("password", *settings.Password);
            if (settings.RoleName) object->SetParamValue("sql_role_name", *settings.RoleName);
        }
        // The new database gets exactly the page size and character set the statement names.
        TIBEngineOptions& options = fQORConnection->IBServerOptions();
        options.IBDatabaseOptions.PageSize = settings.PageSize;
        options.SetDBCharSet(settings.CharSet);
        // On failure the connection stays detached with the new settings until the end of the run
        // restores the saved ones.
        created = fQORConnection->CreateDatabase();
        if (!created) return;
        // Attach again through the connection, so that it reads the new database's information
        // and adopts its character set.
        fQORConnection->SetConnected(false);
        fQORConnection->SetConnected(true);
    });
    if (created && fQORConnection->Connected()) return true;
    // A failed creation gets its own first line. A creation that succeeded but did not attach
    // reports only the collected errors.
    ReportError(created ? errors : "Cann't create database." + (errors.empty() ? "" : "\r\n" + errors), st);
    return false;
}

void TIBSQLExec::RestoreAttachment(bool aWasConnected) {
    // Called only while fSavedAttachment is set, from the final step of ExecuteScript.
    const TSavedAttachment& saved = *fSavedAttachment;
    fQORConnection->SetConnected(false);
    auto* ibx = dynamic_cast<TQORConnectionIBX*>(fQORConnection);
    // Only into the object it was taken from: the host may have handed the connection another.
    if (saved.Database && ibx && ibx->Database() == saved.Database) {
        saved.Database->DatabaseName = saved.DatabaseName;
        saved.Database->Params = saved.Params;
        saved.Database->SQLDialect = saved.SQLDialect;
    }
    fQORConnection->SetConnectionOptions(saved.Options);
    fQORConnection->SetIBServerOptions(saved.ServerOptions);
    // A connection attached before the run is reattached to the host's database; otherwise it
    // stays detached.
    if (aWasConnected) fQORConnection->SetConnected(true);
}

// ---------------------------------------------------------------------------------------------
// One statement on its own, connecting, loading

bool TIBSQLExec::ExecuteStatement(TStatement* st) {
    // Runs one statement outside a script run, in a query of its own, and a kind that changes
    // nothing returns true without running. On success it commits and marks the statement
    // Disabled, so a later ExecuteScript skips it. On failure it rolls back and leaves the
    // statement enabled. A new transaction is started afterwards either way, and a failure there
    // is only a warning.
    if (!st) return false;
    if (fRunning) {
        RefuseWhileRunning();
        return false;
    }
    TRunGuard running(fRunning);
    // The statement's ErrMsg receives the error as well.
    auto report = [this, st](const std::string& aText) {
        fCurrentStatement = st;
        ReportError(aText, st);
        fCurrentStatement = nullptr;
    };
    if (!fQORConnection) {
        report(NotAssignedText());
        return false;
    }
    if (!qorChangesDatabase(st->Typ)) return true;
    std::unique_ptr<TQORQuery> query = fQORConnection->CreateQuery();
    if (!query) {
        report(NoQueryText());
        return false;
    }
    bool ok = true;
    try {
        query->Close();
        query->SetParamCheck(false);
        query->SQL().SetText(st->TextStr());
        LogStatement(*st);
        query->ExecSQL();
        query->SetParamCheck(true);
        query->Close();
        query->SQL().Clear();
        st->Disabled = true;
        fQORConnection->Commit();
    } catch (const std::exception& e) {
        ok = false;
        report(e.what());
        query->Close();
        query->SQL().Clear();
        st->Disabled = false;
        RollbackQuietly();
    }
    try {
        fQORConnection->StartTransaction();
    } catch (const std::exception& e) {
        ReportWarning(e.what(), st);
    }
    return ok;
}

// A null statement from Statement(aIndex) makes ExecuteStatement return false.
bool TIBSQLExec::ExecuteIxStatement(int aIndex) { return ExecuteStatement(Statement(aIndex)); }

// Reattaches outside a run with the executor's options, then logs the attached database or reports
// the collected errors.
void TIBSQLExec::ConnectToDatabase() {
    if (!fQORConnection) {
        ReportError(NotAssignedText());
        return;
    }
    const std::string errors = CollectConnectionErrors([&] {
        if (fQORConnection->Connected()) fQORConnection->SetConnected(false);
        AssignConnectionOptions();
        fQORConnection->SetConnected(true);
    });
    if (fQORConnection->Connected())
        DoLogNextLine("Connect: \"" + fQORConnection->ConnectionOptions().DatabaseName + "\"");
    else
        ReportError(errors.empty() ? "Disconnected from database..." : errors);
}

void TIBSQLExec::DisconnectFromDatabase() {
    // Nothing is done or logged when there is no connection or it is already detached.
    if (!fQORConnection || !fQORConnection->Connected()) return;
    DoLogNextLine("Disconnect: \"" + fQORConnection->ConnectionOptions().DatabaseName + "\"");
    const std::string errors = CollectConnectionErrors([&] { fQORConnection->SetConnected(false); });
    if (!errors.empty()) ReportError(errors);
}

}  // namespace qor
