/*
 * Keeps a script as an owned list of typed statements, builds it through Add and its wrappers, and
 * renders it back to Firebird script text. Add gets the object from NewStatement and fills it. The
 * OnStatementAdd handler may then veto it; only an accepted statement updates Line and
 * IsUpdateScript and is appended. Each path that frees statements (Clear, Delete, SetStatement,
 * the destructor) first tells the registered observers through NotifyFreeing. GetScript walks the
 * list in order, wrapping compound statements in SET TERM blocks and, when GenerateCOMMIT is on,
 * adding COMMIT WORK after the kinds that commit. Connection, execution and script parsing are
 * empty hooks here; TSQLExec adds file and stream reading that hands lines to LoadScript.
 */
#include "qorSQLExec.h"

#include "qorConnection.h"
#include "qorDatabaseStatement.h"
#include "qorEncoding.h"
#include "qorUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qor {

// Connect, SET, reconnect, comment and commit kinds fall to the default case and return false.
bool qorChangesDatabase(TStatType aTyp) {
    switch (aTyp) {
        case stStatement:
        case stProcedure:
        case stTrigger:
        case stDescription:
        case stInsert:
        case stUpdate:
        case stDelete:
        case stExecuteBlock:
        case stPackage: return true;
        default: return false;
    }
}

namespace {

// Statements whose body holds ";" and that therefore end with "^" inside a SET TERM block.
// A package statement that writes the package's body (creating or changing it) is one too,
// reported as an ordinary statement; dropping a package is a plain one-line statement.
bool WritesPackageBody(const TStatement& st) {
    switch (st.Operation) {
        case odbCreate:
        case odbAlter:
        case odbEmpty:
        case odbRestore:
        case odbEmptyCreate:
        case odbEmptyDrop: return true;
        default: return false;
    }
}

// Procedures, triggers and packages are always compound; an stStatement on any object kind other
// than a package is never compound, whatever its operation.
bool IsCompound(const TStatement& st) {
    return st.Typ == stProcedure || st.Typ == stTrigger || st.Typ == stPackage ||
           (st.Typ == stStatement && st.ObjType == dboPackage && WritesPackageBody(st));
}

// Appends one piece of script text: each part between CR LF pairs becomes one entry, so a
// piece that ends with CR LF also adds an empty entry.
void Emit(std::vector<std::string>& sList, std::string_view aPiece) {
    // A lone CR or LF does not split, so it stays inside an entry; a piece with no CR LF at all
    // becomes exactly one entry.
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = aPiece.find("\r\n", start);
        if (pos == std::string_view::npos) {
            sList.emplace_back(aPiece.substr(start));
            return;
        }
        sList.emplace_back(aPiece.substr(start, pos - start));
        start = pos + 2;
    }
}

// The statement itself as script text (Firebird dialect).
void EmitStatement(std::vector<std::string>& sList, const TStatement& st) {
    // term ends with CR LF, so each statement rendered with it also leaves an empty entry after
    // its last line (see Emit).
    static const std::string term = ";\r\n";
    const std::string text = st.DisplayText();
    // Compound bodies are emitted untrimmed and end with "^" because GetScript has already opened
    // SET TERM ^ ; around them.
    if (IsCompound(st)) {
        Emit(sList, text + "^\r\n");
        return;
    }
    if (st.Typ == stDescription) {
        Emit(sList, qorTrim(text) + term);
        return;
    }
    // A one-line view is trimmed from Text itself; a multi-line view gets the terminator on its
    // own line, since Emit(term) yields the entries ";" and "".
    if (st.ObjType == dboView) {
        if (st.Text.size() == 1) {
            Emit(sList, qorTrim(st.Text.front()) + term);
        } else {
            Emit(sList, qorTrim(text));
            Emit(sList, term);
        }
        return;
    }
    switch (st.Typ) {
        case stConnect:
        case stCreateDb:
        case stSet:
        case stStatement:
        case stSetNames:
        case stCharSet:
        // These kinds end with the statement's own Term, which Add sets to the dialect's
        // terminator when none was given; the kinds below always get ";" instead.
        case stSqlDialect: Emit(sList, qorTrim(text) + st.Term); break;
        case stReconnect:
        case stSetBlobFile:
        case stInsert:
        case stUpdate:
        case stDelete: Emit(sList, qorTrim(text) + term); break;
        // Remaining kinds get no terminator: comments, and commits, whose text from Add_Commit
        // already ends with ";".
        default: Emit(sList, qorTrim(text)); break;
    }
}

// The kinds after which GetScript adds COMMIT WORK when GenerateCOMMIT is on; inserts, updates and
// deletes change the database but get no commit of their own.
bool CommitFollows(const TStatement& st) {
    switch (st.Typ) {
        case stStatement:
        case stProcedure:
        case stTrigger:
        case stDescription:
        case stPackage: return true;
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomSQLExec

TCustomSQLExec::TCustomSQLExec() = default;

// nullptr tells every observer that the whole list goes, while the statements still exist, since
// members are destroyed only after this body.
TCustomSQLExec::~TCustomSQLExec() { NotifyFreeing(nullptr); }

void TCustomSQLExec::AddStatementObserver(TStatementObserver* aObserver) {
    // Null pointers and observers already registered are ignored, so each observer is told once
    // per freeing.
    if (aObserver && std::find(fStatementObservers.begin(), fStatementObservers.end(), aObserver) == fStatementObservers.end())
        fStatementObservers.push_back(aObserver);
}

void TCustomSQLExec::RemoveStatementObserver(TStatementObserver* aObserver) {
    std::erase(fStatementObservers, aObserver);
}

void TCustomSQLExec::NotifyFreeing(const TStatement* aStatement) const {
    // A copy: an observer may unregister while it is told.
    const std::vector<TStatementObserver*> observers = fStatementObservers;
    for (TStatementObserver* o : observers) o->StatementsFreeing(*this, aStatement);
}

TStatement* TCustomSQLExec::Statement(int aIndex) const {
    // An out-of-range index gives nullptr rather than touching the vector, so callers can probe
    // with it.
    if (aIndex < 0 || aIndex >= StatementsCount()) return nullptr;
    return fStatements[static_cast<std::size_t>(aIndex)].get();
}

void TCustomSQLExec::SetStatement(int aIndex, std::unique_ptr<TStatement> aStatement) {
    // A null replacement is refused so no slot is ever empty; SelectAll and GetScript dereference
    // every entry.
    if (aIndex < 0 || aIndex >= StatementsCount() || !aStatement) return;
    // Observers are told while the old statement still lives; the move-assignment below then frees
    // it.
    NotifyFreeing(Statement(aIndex));
    fStatements[static_cast<std::size_t>(aIndex)] = std::move(aStatement);
}

int TCustomSQLExec::IndexOf(const TStatement* st) const {
    for (std::size_t i = 0; i < fStatements.size(); ++i)
        if (fStatements[i].get() == st) return static_cast<int>(i);
    return -1;
}

void TCustomSQLExec::SelectAll(bool aSelect) {
    for (auto& st : fStatements) st->Select = aSelect;
}

void TCustomSQLExec::SetCurrentSchema(const std::string& aSchema) { fCurrentSchema = aSchema; }

bool TCustomSQLExec::GetShowFullLog() const { return fShowFullLog; }

void TCustomSQLExec::DoLogNextLine(const std::string& aText) {
    if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TCustomSQLExec::DoProgressUpdate(int aValue, int aMaxValue) {
    if (OnProgressUpdate) OnProgressUpdate(this, aValue, aMaxValue);
}

void TCustomSQLExec::DoErrorMessage(const std::string& aText) {
    // Without a handler the message box waits for the user; in both cases Errors grows by one, and
    // ExecuteScript's reset to 0 starts a fresh count.
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowMessage(aText);
    ++Errors;
}

bool TCustomSQLExec::DoStatementAdd(TStatement* st) {
    // accept starts true, so with no handler every statement is accepted; the handler can only
    // veto through the reference.
    bool accept = true;
    if (OnStatementAdd) OnStatementAdd(st, accept);
    return accept;
}

void TCustomSQLExec::DoBeforeStatementExecute(int aIndex) {
    if (OnBeforeStatementExecute) OnBeforeStatementExecute(this, aIndex);
}

void TCustomSQLExec::DoAfterStatementExecute(int aIndex) {
    if (OnAfterStatementExecute) OnAfterStatementExecute(this, aIndex);
}

std::unique_ptr<TStatement> TCustomSQLExec::NewStatement() {
    TStatement* st = nullptr;
    if (OnStatementCreate) OnStatementCreate(this, st);
    // A handler that leaves st null gets a plain TStatement; one that sets it hands ownership to
    // the returned unique_ptr.
    return st ? std::unique_ptr<TStatement>(st) : std::make_unique<TStatement>();
}

void TCustomSQLExec::DoMsgErr(const std::string& aText, TObject* aObj) {
    // DoErrorMessage is virtual, so in TSQLExec the text also lands in the current statement's
    // ErrMsg before it is collected here.
    DoErrorMessage(aText);
    fMsgManager.AddMsg(aText, mt_Err, aObj);
}

void TCustomSQLExec::DoMsgWrn(const std::string& aText, TObject* aObj) {
    // Warnings are only logged and collected; unlike errors they never change Errors.
    DoLogNextLine("Warning: " + aText);
    fMsgManager.AddMsg(aText, mt_Wrn, aObj);
}

void TCustomSQLExec::ConnectToDatabase() {}
void TCustomSQLExec::DisconnectFromDatabase() {}
bool TCustomSQLExec::ExecuteIxStatement(int) { return false; }
bool TCustomSQLExec::ExecuteStatement(TStatement*) { return false; }
void TCustomSQLExec::LoadFromFile(const std::string&) {}
void TCustomSQLExec::LoadFromStream(std::istream*) {}
void TCustomSQLExec::LoadScript(const std::vector<std::string>&) {}

bool TCustomSQLExec::ExecuteScript() {
    // Only resets the count: the base class runs nothing and reports success.
    Errors = 0;
    return true;
}

TStatement* TCustomSQLExec::Add(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                const std::string& aTerm) {
    // Only comments may be empty; any other empty text returns nullptr before a statement is
    // created or the handler is asked.
    if (aText.empty() && aTyp != stComment) return nullptr;
    std::unique_ptr<TStatement> st = NewStatement();
    st->SetTextStr(aText);
    st->Typ = aTyp;
    st->ObjName = aObjName;
    st->OwnName = aOwnName;
    st->ObjType = aObjType;
    st->Operation = aOperation;
    // Len is the number of lines after splitting, e.g. "A\r\nB" gives 2; a trailing line break
    // adds no line.
    st->Len = static_cast<int>(st->Text.size());
    // An explicit aTerm always wins; a comment without one keeps whatever Term NewStatement gave
    // it.
    if (!aTerm.empty())
        st->Term = aTerm;
    else if (aTyp != stComment)
        st->Term = qorStatementTerm(fDatabaseType);
    // A refused statement is freed when st leaves scope, and Line and IsUpdateScript stay
    // unchanged.
    if (!DoStatementAdd(st.get())) return nullptr;
    // Each accepted statement adds Len + 1, e.g. two one-line statements add 4 in all.
    Line += st->Len + 1;
    if (qorChangesDatabase(aTyp)) IsUpdateScript = true;
    fStatements.push_back(std::move(st));
    // The pointer stays valid until Clear, Delete, SetStatement or destruction frees it, which
    // observers are told about first.
    return fStatements.back().get();
}

TStatement* TCustomSQLExec::AddComment(const std::string&) { return nullptr; }
TStatement* TCustomSQLExec::AddReConnect() { return nullptr; }
void TCustomSQLExec::ParseConnect(const std::string&) {}

void TCustomSQLExec::Clear() {
    // Observers are told before the statements are destroyed, so they can still read them.
    NotifyFreeing(nullptr);
    fStatements.clear();
    Line = 0;
    IsUpdateScript = false;
}

void TCustomSQLExec::Delete(int aIndex) {
    if (aIndex < 0 || aIndex >= StatementsCount()) return;
    NotifyFreeing(Statement(aIndex));
    // Every later statement moves down one index, so stored indexes past aIndex shift.
    fStatements.erase(fStatements.begin() + aIndex);
}

TStatement* TCustomSQLExec::Add_Commit() { return nullptr; }

TStatement* TCustomSQLExec::AddDescription(const std::string& aDescriptionDef, const std::string& aObjName,
                                           TDbObject aObjType, const std::string& aOwnName,
                                           const std::string& aDescription) {
    // The operation is always odbDescription; when Add refuses (empty definition or a veto) no
    // description is stored and nullptr is returned.
    TStatement* st = Add(aDescriptionDef, stDescription, aObjName, aObjType, odbDescription, aOwnName);
    if (st) st->Description = aDescription;
    return st;
}

void TCustomSQLExec::GetScript(std::vector<std::string>&, bool) {}

// ---------------------------------------------------------------------------------------------
// TSQLExec

TSQLExec::TSQLExec() = default;
TSQLExec::~TSQLExec() = default;

void TSQLExec::SetQORConnection(TQORCustomConnection* aConnection) {
    // Setting the same connection again does nothing, so the free notification is never registered
    // twice.
    if (aConnection == fQORConnection) return;
    if (fQORConnection) {
        // Both directions of the old free notification are dropped; only the new connection is
        // then asked to notify this object.
        fQORConnection->RemoveFreeNotification(this);
        RemoveFreeNotification(fQORConnection);
    }
    fQORConnection = aConnection;
    if (fQORConnection) fQORConnection->FreeNotification(this);
}

void TSQLExec::Notification(TComponent* aComponent, TOperation Operation) {
    TCustomSQLExec::Notification(aComponent, Operation);
    // The pointer is cleared when the connection is destroyed, so it never points at a freed
    // object.
    if (Operation == opRemove && aComponent == fQORConnection) fQORConnection = nullptr;
}

void TSQLExec::DoErrorMessage(const std::string& aText) {
    // ErrMsg is set before the base class reports and counts, so the statement carries the text
    // even without a handler.
    if (fCurrentStatement) fCurrentStatement->ErrMsg = aText;
    TCustomSQLExec::DoErrorMessage(aText);
}

void TSQLExec::LoadFromFile(const std::string& aFileName) {
    // With a handler the file system is not checked at all: whatever lines it fills, possibly
    // none, go to LoadScript.
    if (OnLoadScript) {
        ScriptFileName = aFileName;
        std::vector<std::string> script;
        bool loaded = false;
        OnLoadScript(this, aFileName, script, loaded);
        LoadScript(script);
        return;
    }
    std::error_code ec;
    // The error_code overload turns a failing check into the not-found report instead of an
    // exception; ScriptFileName keeps its earlier value.
    if (!std::filesystem::is_regular_file(aFileName, ec)) {
        DoErrorMessage("File not found: " + aFileName);
        return;
    }
    ScriptFileName = aFileName;
    // Binary mode keeps every CR and LF byte, so qorSplitLines sees the line breaks as written.
    std::ifstream file(aFileName, std::ios::binary);
    LoadFromStream(&file);
}

void TSQLExec::LoadFromStream(std::istream* aStream) {
    std::vector<std::string> script;
    if (aStream) {
        // The whole stream is read at once; a null stream hands LoadScript an empty list.
        const std::string bytes{std::istreambuf_iterator<char>(*aStream), std::istreambuf_iterator<char>()};
        script = qorSplitLines(TqorEncoding::qorDecodeScript(bytes));
    }
    LoadScript(script);
}

TStatement* TSQLExec::AddComment(const std::string& Comment) {
    // The fixed object name gives every comment the same name; Add gives comments no terminator.
    return Add(Comment, stComment, "/*  */", dboUnknown, odbComment);
}

TStatement* TSQLExec::AddReConnect() {
    // With UseRECONNECT a bare RECONNECT is added; otherwise the CONNECT built from
    // ConnectionOptions, and an empty definition adds nothing and returns nullptr.
    if (IBServerOptions.IBCompareOptions.UseRECONNECT) return Add("RECONNECT", stReconnect);
    const std::string connect = IBServerOptions.ConnectDatabaseDef(ConnectionOptions);
    return connect.empty() ? nullptr : Add(connect, stConnect);
}

void TSQLExec::ParseConnect(const std::string& Str) {
    // What stands before a clause that cannot be read counts all the same.
    TDatabaseStatement read;
    qorReadDatabaseStatement(Str, read);
    TConnectionOptions& o = ConnectionOptions;
    o.DatabaseName = read.DatabaseName;
    // A clause the statement does not name becomes an empty string, so a value from an earlier
    // CONNECT never survives.
    o.UserName = read.UserName.value_or("");
    o.Password = read.Password.value_or("");
    o.RoleName = read.RoleName.value_or("");
}

void TSQLExec::Clear() {
    // The options are cleared before the base class clears the list and notifies observers.
    ConnectionOptions.Clear();
    IBServerOptions.Clear();
    TCustomSQLExec::Clear();
}

TStatement* TSQLExec::Add_Commit() {
    // The text already holds its semicolon, so EmitStatement's default case adds no terminator.
    return Add("COMMIT WORK;", st_Commit, "COMMIT WORK", dboUnknown, odbCommit);
}

void TSQLExec::GetScript(std::vector<std::string>& sList, bool LineReNumber) {
    // Line is set to the entries already in sList; the loop below never changes it.
    Line = static_cast<int>(sList.size());
    const bool generateCommit = IBServerOptions.IBCompareOptions.GenerateCOMMIT;
    bool termOpen = false;
    for (int i = 0; i < StatementsCount(); ++i) {
        TStatement& st = *Statement(i);
        // renumber records the index the next entry will take; calling it again after a SET TERM
        // line moves Line to the statement's own first line.
        auto renumber = [&] {
            if (LineReNumber) st.Line = static_cast<int>(sList.size());
        };
        renumber();
        // A disabled statement still gets a Line, the index of whatever follows it, but emits
        // nothing and leaves the SET TERM state alone.
        if (st.Disabled) continue;
        const bool compound = IsCompound(st);
        // Comments never close a block. Procedure, comment, procedure, insert renders SET TERM ^
        // ;, then both procedures with the comment between, then SET TERM ; ^ before the insert.
        if (compound && !termOpen) {
            Emit(sList, "SET TERM ^ ;\r\n");
            renumber();
            termOpen = true;
        } else if (!compound && st.Typ != stComment && termOpen) {
            Emit(sList, "SET TERM ; ^\r\n");
            renumber();
            termOpen = false;
        }
        EmitStatement(sList, st);
        // Inside a block COMMIT WORK takes "^" as its terminator; without CR LF it is a single
        // entry.
        if (generateCommit && CommitFollows(st)) Emit(sList, termOpen ? "COMMIT WORK ^" : "COMMIT WORK;");
    }
    // A list that ends with a compound statement still closes its block.
    if (termOpen) Emit(sList, "SET TERM ; ^\r\n");
}

}  // namespace qor
