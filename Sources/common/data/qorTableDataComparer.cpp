/*
 * Compares the rows of a master table with those of a target table and turns the differences into
 * INSERT, UPDATE and DELETE statements, which are written to a script file, handed to an executor,
 * or run at once on the target. CompareData connects both sides. CompareTablesResolved resolves
 * each side's columns from the catalogue, pairs the two sides and opens the script. Merge then
 * reads both tables ordered by key and walks them together, as in a merge of two sorted lists. A
 * TRun holds the state of one comparison: the two TSide readers, the output files and the pending
 * data statements, which are held until the merge ends so that keys found in several rows can
 * cancel them. Blob values go to a separate blob file, and the script refers to each one by its
 * offset and length in that file.
 */
#include "qorTableDataComparer.h"

#include "qorConnectionIBX.h"
#include "qorEncoding.h"
#include "qorKeywords.h"
#include "qorProcessMessages.h"
#include "qorUtils.h"
#include "qorValueCompare.h"
#include "qorValueLiteral.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <set>
#include <unistd.h>

namespace qor {

namespace {

constexpr const char* kCRLF = "\r\n";
// Each output file gets a stdio buffer of one megabyte (1 << 20 bytes), so the many short
// statement writes reach the disk in large blocks.
constexpr std::size_t kFileBufferSize = 1 << 20;
// MergeRows gives the host a turn after this many rows; the stop request is still checked on every
// row.
constexpr int kRowsPerTurn = 1000;
constexpr int kDateFieldType = 12;  // rdb$field_type of DATE
// BlobLiteral refuses any value whose end would pass this offset. For example, a 32-byte value at
// offset 0xFFFFFFF0 is refused.
constexpr std::uint64_t kMaxBlobFileOffset = 0xFFFFFFFFull;  // the blob reference holds 8 hex digits

// ---------------------------------------------------------------------------------------------
// names

// A column or table name as the catalogue stores it: a double-quoted name without its quotes.
std::string BareName(const std::string& aName) {
    // A name that does not start with a quote is returned as written. A quoted name such as "Order
    // Lines" loses its quotes. When reading the quoted part stops before the end of the string, as
    // with two quoted names joined by a dot, the whole text is returned unchanged.
    if (aName.empty() || aName.front() != '"') return aName;
    std::size_t pos = 0;
    std::string bare = qorReadQuoted(aName, pos);
    return pos == aName.size() ? bare : aName;  // more than one quoted name is no name
}

// The error of side lists of different lengths ("data", "DataFields").
std::string CountMismatchText(const char* aWhat, const char* aProperty) {
    // For ("key", "KeyFields") the message names both TableOptionsMaster.KeyFields and
    // TableOptionsTarget.KeyFields, so the host knows which pair of lists to correct.
    return std::string("The number of ") + aWhat + " fields in Master and Target do not match.\r\nPlease correct: " +
           "TableOptionsMaster." + aProperty + ", TableOptionsTarget." + aProperty + " properties.";
}

bool Contains(const std::vector<std::string>& aList, const std::string& aName) {
    return std::find(aList.begin(), aList.end(), aName) != aList.end();
}

int IndexIn(const std::vector<std::string>& aList, const std::string& aName) {
    const auto it = std::find(aList.begin(), aList.end(), aName);
    return it == aList.end() ? -1 : static_cast<int>(it - aList.begin());
}

// The list with every entry trimmed and blank entries left out.
std::vector<std::string> CleanList(const std::vector<std::string>& aList) {
    // Blank lines in the property lists neither count nor become columns. For example, [" ID ",
    // "", "NAME"] becomes ["ID", "NAME"].
    std::vector<std::string> result;
    for (const std::string& s : aList) {
        std::string t = qorTrim(s);
        if (!t.empty()) result.push_back(std::move(t));
    }
    return result;
}

const std::vector<std::string>& FirstNotEmpty(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                              const std::vector<std::string>& c) {
    // The first non-empty list wins. ResolveColumns passes the event's list first, then the side's
    // property, then the component-wide list.
    return !a.empty() ? a : !b.empty() ? b : c;
}

bool IsPlainUpperName(const std::string& aName) {
    // True only for names made of upper-case letters, digits, underscores and dollar signs, such
    // as RDB$FIELD_1; "Name", "MY TABLE" and "" are false. Names of this form can be looked up in
    // upper case, and a character set name goes into SQL text only when it has this form.
    if (aName.empty()) return false;
    for (unsigned char ch : aName)
        if (!(std::isupper(ch) || std::isdigit(ch) || ch == '_' || ch == '$')) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// files

// A file written through a large buffer; the first failure is kept as text.
class TOutFile {
public:
    // Any error on closing in the destructor is ignored; CompareTablesResolved closes both files
    // itself so that a failed flush is reported.
    ~TOutFile() {
        std::string ignored;
        Close(ignored);
    }
    bool Open(const std::string& aName, std::string& aError) {
        // Binary mode keeps the CRLF line ends as written, and an existing file is truncated.
        fFile = std::fopen(aName.c_str(), "wb");
        if (!fFile) {
            aError = "Cann't create file " + aName + ": " + std::strerror(errno);
            return false;
        }
        fName = aName;
        std::setvbuf(fFile, nullptr, _IOFBF, kFileBufferSize);
        // Size counts the bytes written since Open; BlobLiteral uses it as the offset of the next
        // blob value.
        fSize = 0;
        return true;
    }
    bool IsOpen() const { return fFile != nullptr; }
    std::uint64_t Size() const { return fSize; }
    bool Write(std::string_view aBytes, std::string& aError) {
        if (aBytes.empty()) return true;
        if (std::fwrite(aBytes.data(), 1, aBytes.size(), fFile) != aBytes.size()) {
            aError = "Cann't write file " + fName + ": " + std::strerror(errno);
            return false;
        }
        fSize += aBytes.size();
        return true;
    }
    bool Close(std::string& aError) {
        // A second Close finds no file and succeeds, so the destructor after an explicit Close
        // does nothing.
        if (!fFile) return true;
        const bool ok = std::fclose(fFile) == 0;
        fFile = nullptr;
        if (!ok) aError = "Cann't write file " + fName + ": " + std::strerror(errno);
        return ok;
    }

private:
    std::FILE* fFile = nullptr;
    std::string fName;
    std::uint64_t fSize = 0;
};

// Converts texts read through a connection of an 8-bit character set to UTF-8, the engine's text,
// before the script file's encoding turns them into its bytes.
class TConnectionText {
public:
    // A character set with no mapping, such as UTF8, leaves the handle invalid, and ToUTF8 then
    // returns texts unchanged.
    explicit TConnectionText(const std::string& aCharSet) {
        const std::string name = IconvName(qorUpperCase(aCharSet));
        if (!name.empty()) fHandle = iconv_open("UTF-8", name.c_str());
    }
    ~TConnectionText() {
        if (Converts()) iconv_close(fHandle);
    }
    TConnectionText(const TConnectionText&) = delete;
    TConnectionText& operator=(const TConnectionText&) = delete;
    std::string ToUTF8(const std::string& aText) const {
        if (!Converts()) return aText;
        // Four output bytes per input byte bound the UTF-8 of any single-byte character, and the
        // four extra bytes leave room at the end.
        std::string out(aText.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(aText.data());
        std::size_t inLeft = aText.size();
        char* dst = out.data();
        std::size_t outLeft = out.size();
        // Resets the conversion state before each text, because the one handle serves every call.
        iconv(fHandle, nullptr, nullptr, nullptr, nullptr);
        // iconv returns -1 when it meets a byte it cannot convert. That byte is written as '?' and
        // skipped, and conversion resumes after it. With fewer than four output bytes left the
        // text is cut there rather than overrun the buffer. For example, bytes 41 FF 42, in a set
        // that leaves FF undefined, yield "A?B".
        while (inLeft > 0 && iconv(fHandle, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            if (outLeft < 4) break;
            *dst++ = '?';  // a byte the character set does not define
            --outLeft;
            ++in;
            --inLeft;
        }
        // Keeps only the bytes that were produced.
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    bool Converts() const { return fHandle != reinterpret_cast<iconv_t>(-1); }
    // The iconv name of a Firebird 8-bit character set; "" when texts are UTF-8 or bytes already.
    static std::string IconvName(const std::string& aCharSet) {
        // WIN1251 becomes CP1251, DOS866 becomes CP866, and ISO8859_1 becomes ISO-8859-1. UTF8,
        // OCTETS and NONE fall through to "" and are not converted.
        if (aCharSet.starts_with("WIN")) return "CP" + aCharSet.substr(3);
        if (aCharSet.starts_with("DOS")) return "CP" + aCharSet.substr(3);
        if (aCharSet.starts_with("ISO8859_")) return "ISO-8859-" + aCharSet.substr(8);
        if (aCharSet == "KOI8R") return "KOI8-R";
        if (aCharSet == "KOI8U") return "KOI8-U";
        return {};
    }
    iconv_t fHandle = reinterpret_cast<iconv_t>(-1);
};

std::string ProgramDirectory() {
    std::error_code ec;
    // Reads the executable's path through the Linux /proc link. On failure the directory is empty,
    // and the default script name becomes relative to the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string DatabaseNameOf(TQORCustomConnection& aConnection) {
    // The connection's own options take precedence; an IBX connection may instead hold the name on
    // its database object. The result is used only in messages.
    if (!aConnection.ConnectionOptions().DatabaseName.empty()) return aConnection.ConnectionOptions().DatabaseName;
    if (auto* ibx = dynamic_cast<TQORConnectionIBX*>(&aConnection); ibx && ibx->Database())
        return ibx->Database()->DatabaseName;
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCmpTableOptions

std::string TCmpTableOptions::QuoteIdent(const std::string& aIdent) const {
    // Without a connection the name is used as given.
    if (!fConnection) return aIdent;
    const TIBEngineOptions& o = fConnection->IBServerOptions();
    return QuoteIdentByDialect(aIdent, fConnection->DatabaseType(), o.SQLServerVersion, o.SQLDialect);
}

void TCmpTableOptions::Assign(const TCmpTableOptions& Source) {
    // Copies only the four configured properties; the connection, the table name and the lists
    // resolved for a run stay as they are.
    KeyFields = Source.KeyFields;
    DataFields = Source.DataFields;
    ExcludeFields = Source.ExcludeFields;
    AllowSystemTables = Source.AllowSystemTables;
}

// ---------------------------------------------------------------------------------------------
// the state of one run

struct TTableDataComparer::TSide {
    // Holds one side's reader and what was resolved for it in a run. Options refers to the
    // component's own master or target options, which the run changes in place.
    TSide(TCmpTableOptions& aOptions, const char* aWhich) : Options(aOptions), Which(aWhich) {}
    TCmpTableOptions& Options;
    const char* Which;  // "master" or "target"
    std::unique_ptr<TQORQuery> Query;  // reads the rows
    // Lists supplied by the OnGetDataFields, OnGetKeyFields and OnGetExcludeFields events; they
    // take precedence over the properties.
    std::vector<std::string> EventData, EventKeys, EventExclude;
    // Set when no list was configured from any source, so the columns came from the catalogue.
    // AlignSides pairs the sides by name only when both sides are derived.
    bool DataDerived = false, KeysDerived = false;
    std::string QuotedTable;
    // Filled by OpenSide. Entry i pairs with entry i of the other side's Data and of
    // Options.DataList.
    std::vector<TQORField*> Data;  // the compared columns of the current row, by position
    std::vector<TQORField*> Keys;
    // Count is the row count shown as progress, and Passed is the number of rows read so far.
    int Count = 0, Passed = 0;
    // The first row is group 0, and Advance adds one for each new key. Each pending statement
    // records the group of the row it came from.
    long long Group = 0;  // numbers the distinct keys in reading order
    std::set<long long> Ambiguous;  // groups of keys read more than once
    // Set for the target in script-only use, so that the target's names are quoted by the master's
    // connection.
    const TCmpTableOptions* NameOptions = nullptr;  // quotes names; the options themselves when null

    const TCmpColumnInfo* Column(const std::string& aName) const {
        for (const TCmpColumnInfo& c : Options.Columns)
            if (c.Name == aName) return &c;
        return nullptr;
    }
    // Names are always quoted by the standard rule: a name is never passed to SQL as written.
    std::string Quote(const std::string& aName) const {
        const TCmpTableOptions& o = NameOptions ? *NameOptions : Options;
        const std::string bare = BareName(aName);
        // With no connection the InterBase rule for dialect 3 applies.
        return o.Connection() ? o.QuoteIdent(bare) : QuoteIdentByDialect(bare, dbInterBase, TIBSQLServerVersionType{}, 3);
    }
    // The keys that order the rows: the key columns, else every column.
    const std::vector<TQORField*>& OrderFields() const { return Keys.empty() ? Data : Keys; }
    const std::vector<std::string>& OrderNames() const {
        // These names line up with OrderFields: with keys, KeyList matches Keys entry by entry;
        // without keys, DataList matches Data.
        return Options.KeyList.empty() ? Options.DataList : Options.KeyList;
    }
    std::string QuotedList(const std::vector<std::string>& aNames) const {
        std::string s;
        for (const std::string& n : aNames) s += (s.empty() ? "" : ", ") + Quote(n);
        return s;
    }
    // A side without a query is always at its end, so in script-only use the merge sees no target
    // rows and turns every master row into an insert.
    bool AtEnd() const { return !Query || Query->Eof(); }
    // Array values count as equal and are never written.
    bool IsArrayAt(std::size_t i) const {
        // Position i is looked up in DataList, which lists the columns in the same order as Data
        // when the select was generated.
        const TCmpColumnInfo* c = i < Options.DataList.size() ? Column(Options.DataList[i]) : nullptr;
        return c && c->IsArray();
    }
};

// A data statement held until the merge ends: repeated keys may still cancel it, and the
// executor receives the deletes, then the updates, then the inserts.
struct TTableDataComparer::TPending {
    // FileText, when set, replaces Text in the script file only.
    std::string Text, FileText;
    TStatType Typ = stInsert;
    TDbOperation Operation = odbInsert;
    // The groups of the master row and the target row the statement came from, or -1 where there
    // is none: an insert has no target row and a delete has no master row.
    long long MasterGroup = -1, TargetGroup = -1;
};

struct TTableDataComparer::TRun {
    TRun(TCmpTableOptions& aMaster, TCmpTableOptions& aTarget) : Master(aMaster, "master"), Target(aTarget, "target") {}
    TSide Master, Target;
    std::unique_ptr<TQORQuery> UpdateQuery;  // immediate updates on the target
    TOutFile Script;
    TqorEncoding* Encoding = nullptr;
    // Set only when a script is written; WriteScript converts each statement through it before
    // encoding.
    std::unique_ptr<TConnectionText> ConnectionText;
    TOutFile Blob;
    // Set on the first blob-file failure, so the error is reported once and later rows are
    // refused.
    bool BlobFailed = false;
    bool MasterHasBlob = false;
    std::vector<TQORField*> ConditionFields;  // target columns of the key condition
    std::string RowFailure;  // why the current row's statement cannot be written
    // Limits the warning about blob updates that cannot be carried to one per run.
    bool BlobWarned = false;
    std::vector<TPending> Pending;  // data statements, in merge order
};

namespace {

// A copy of a row's key values that outlives the row.
struct TKeySnapshot {
    std::vector<TQORValueView> Views;
    std::vector<std::string> Texts;
    std::vector<bool> Fixed;
    void Take(const std::vector<TQORField*>& aFields) {
        Views.clear();
        Texts.clear();
        Fixed.clear();
        for (TQORField* f : aFields) {
            Views.push_back(f->View());
            // The view's text refers to the field's buffer, which the next row overwrites, so the
            // text is copied.
            Texts.emplace_back(Views.back().Text);
            Fixed.push_back(qorIsFixedText(*f));
        }
        // The views are pointed at the copies only after all copies exist, because emplace_back
        // may move the strings of Texts when the vector grows, which would leave earlier views
        // pointing at freed storage.
        for (std::size_t i = 0; i < Views.size(); ++i) Views[i].Text = Texts[i];
    }
    // Whether the fields hold the same key by the merge's order.
    bool Same(const std::vector<TQORField*>& aFields, bool aTrim) const {
        // Blob keys are skipped as in the merge. The comparison uses the ordering rule with the
        // current trimming, so keys that the merge treats as equal count as the same key.
        for (std::size_t i = 0; i < Views.size() && i < aFields.size(); ++i) {
            if (aFields[i]->IsBlob()) continue;
            TTextRule rule;
            rule.Order = true;
            rule.Trim = aTrim;
            rule.MasterFixed = Fixed[i];
            rule.TargetFixed = qorIsFixedText(*aFields[i]);
            if (qorCompareValues(Views[i], aFields[i]->View(), rule) != 0) return false;
        }
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTableDataComparer

TTableDataComparer::TTableDataComparer() {
    // The default script lies next to the executable, and SetScriptFileName derives the blob
    // file's name from it.
    SetScriptFileName((std::filesystem::path(ProgramDirectory()) / "Result.SQL").string());
}

TTableDataComparer::~TTableDataComparer() {
    // Dropping the references also removes the free notifications that were registered for them.
    SetQORConnectionMaster(nullptr);
    SetQORConnectionTarget(nullptr);
    SetSQLExec(nullptr);
}

void TTableDataComparer::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    // A freed connection or executor is forgotten, so a later run never uses a dangling pointer.
    if (aComponent == fTableOptionsMaster.fConnection) fTableOptionsMaster.fConnection = nullptr;
    if (aComponent == fTableOptionsTarget.fConnection) fTableOptionsTarget.fConnection = nullptr;
    if (aComponent == fSQLExec) fSQLExec = nullptr;
}

void TTableDataComparer::SetConnection(TCmpTableOptions& aOptions, TQORCustomConnection* aValue) {
    TQORCustomConnection* old = aOptions.fConnection;
    if (old == aValue) return;
    aOptions.fConnection = aValue;
    // The other side may still refer to the old connection.
    if (old && old != fTableOptionsMaster.fConnection && old != fTableOptionsTarget.fConnection) {
        old->RemoveFreeNotification(this);
        RemoveFreeNotification(old);
    }
    if (aValue) aValue->FreeNotification(this);
}

void TTableDataComparer::SetQORConnectionMaster(TQORCustomConnection* aValue) {
    SetConnection(fTableOptionsMaster, aValue);
}

void TTableDataComparer::SetQORConnectionTarget(TQORCustomConnection* aValue) {
    SetConnection(fTableOptionsTarget, aValue);
}

void TTableDataComparer::SetSQLExec(TSQLExec* aValue) {
    if (fSQLExec == aValue) return;
    if (fSQLExec) {
        fSQLExec->RemoveFreeNotification(this);
        RemoveFreeNotification(fSQLExec);
    }
    fSQLExec = aValue;
    if (fSQLExec) fSQLExec->FreeNotification(this);
}

void TTableDataComparer::SetUpdateImmediately(bool aValue) {
    fUpdateImmediately = aValue;
    // Immediate execution and the script exclude each other: the statements run on the target and
    // no script file is written.
    ScriptOptions.GenerateScript = !aValue;
}

void TTableDataComparer::SetScriptFileName(const std::string& aValue) {
    fScriptFileName = aValue;
    // For "/data/Result.SQL" the blob file is "/data/Result.LOB"; an empty script name leaves the
    // blob file name empty.
    BlobFileName = aValue.empty() ? std::string() : std::filesystem::path(aValue).replace_extension(".LOB").string();
}

void TTableDataComparer::DoLogNextLine(const std::string& LogLine) {
    if (OnLogNextLine) OnLogNextLine(this, LogLine);
    // Each log line reaches the host's handler and the message list.
    fMsgManager.AddMsg(LogLine, mt_Inf);
}

void TTableDataComparer::DoErrMsg(const std::string& aMsg) {
    // fErrors counts the errors of the run, and CompareData logs the total at the end. Without a
    // handler, the message is shown through ShowMessage.
    ++fErrors;
    if (OnErrorMessage)
        OnErrorMessage(this, "Error: " + aMsg);
    else
        ShowMessage("Error: " + aMsg);
    fMsgManager.AddMsg(aMsg, mt_Err);
}

void TTableDataComparer::DoWrnMsg(const std::string& aMsg) {
    // Warnings go through the log handler, not the error handler, and are not counted as errors.
    if (OnLogNextLine)
        OnLogNextLine(this, "Warning: " + aMsg);
    else
        ShowMessage("Warning: " + aMsg);
    fMsgManager.AddMsg(aMsg, mt_Wrn);
}

bool TTableDataComparer::Attach(TQORCustomConnection& aConnection, const std::string& aWhich, bool& aWasConnected) {
    // aWasConnected tells Detach whether to leave the connection open afterwards; a connection
    // that is already open is used as it is.
    aWasConnected = aConnection.Connected();
    if (aWasConnected) return true;
    DoLogNextLine("Connecting to " + aWhich + "-database...: " + DatabaseNameOf(aConnection));
    // The client's own error text is reported once, by this component.
    std::string error;
    // The connection's handler is swapped for one that collects the client's messages. Because the
    // exception is caught here, the handler is restored before the result is checked, even when
    // SetConnected throws.
    TErrorMessageEvent saved = aConnection.OnErrorMessage;
    aConnection.OnErrorMessage = [&error](TObject*, const std::string& aText) {
        error += (error.empty() ? "" : "\r\n") + aText;
    };
    try {
        aConnection.SetConnected(true);
    } catch (const std::exception& e) {
        error += (error.empty() ? "" : "\r\n") + std::string(e.what());
    }
    aConnection.OnErrorMessage = saved;
    if (!aConnection.Connected()) {
        // The collected text is reported when there is any; otherwise a generic message names the
        // database.
        DoErrMsg(error.empty() ? "Cann't connect to " + aWhich + "-database: " + DatabaseNameOf(aConnection) : error);
        return false;
    }
    DoLogNextLine("Connecting: Successfull...");
    return true;
}

void TTableDataComparer::Detach(TQORCustomConnection& aConnection, bool aWasConnected, const std::string& aWhich) {
    // Only a connection that Attach opened is closed, so a connection the host had opened is left
    // as it was found.
    if (aWasConnected || !aConnection.Connected()) return;
    try {
        aConnection.SetConnected(false);
    } catch (const std::exception& e) {
        DoErrMsg(e.what());
        return;
    }
    DoLogNextLine("Disconnecting from " + aWhich + " database: Ok.");
}

bool TTableDataComparer::CompareData() {
    // Counters, messages, field lists and the executor's statements start empty on each call.
    fRecInserted = fRecUpdated = fRecDeleted = fRecEqual = fErrors = 0;
    fMsgManager.Clear();
    for (TCmpTableOptions* o : {&fTableOptionsMaster, &fTableOptionsTarget}) {
        o->AllFields.clear();
        o->PKeyFields.clear();
        o->UniqueFields.clear();
    }
    if (fSQLExec) fSQLExec->Clear();

    TQORCustomConnection* master = QORConnectionMaster();
    TQORCustomConnection* target = QORConnectionTarget();
    // A target connection is required only when a target table is named. Without a target table,
    // the master rows become a script of inserts.
    if (!master) {
        DoErrMsg("TTableDataComparer: Master connection not assigned...");
        return false;
    }
    if (!TableNameTarget().empty() && !target) {
        DoErrMsg("TTableDataComparer: Target connection not assigned...");
        return false;
    }
    const TCmpTableOptions& m = fTableOptionsMaster;
    const TCmpTableOptions& t = fTableOptionsTarget;
    // These count checks use the configured properties and run before connecting. AlignSides
    // checks the counts again after the lists have been resolved from events and the catalogue.
    if (CleanList(m.DataFields).size() != CleanList(t.DataFields).size()) {
        DoErrMsg(CountMismatchText("data", "DataFields"));
        return false;
    }
    if (CleanList(m.KeyFields).size() != CleanList(t.KeyFields).size()) {
        DoErrMsg(CountMismatchText("key", "KeyFields"));
        return false;
    }
    if (CleanList(m.ExcludeFields).size() != CleanList(t.ExcludeFields).size()) {
        DoErrMsg(CountMismatchText("exclude", "ExcludeFields"));
        return false;
    }

    TRun run(fTableOptionsMaster, fTableOptionsTarget);
    bool targetWasConnected = true, masterWasConnected = true;
    // With a target connection but no target table name, the target is connected but no query is
    // created, and the run is script-only.
    const bool useTarget = target && !TableNameTarget().empty();
    if (target) {
        if (!Attach(*target, "target", targetWasConnected)) return false;
        if (useTarget) {
            run.Target.Query = target->CreateQuery();
            run.UpdateQuery = target->CreateQuery();
        }
    }
    // The target is attached before the master. If the master fails, the target's queries are
    // released before the target is detached.
    if (!Attach(*master, "master", masterWasConnected)) {
        run.Target.Query.reset();
        run.UpdateQuery.reset();
        if (target) Detach(*target, targetWasConnected, "target");
        return false;
    }
    run.Master.Query = master->CreateQuery();

    CompareTables(run);

    // The queries are released before detaching, since they belong to the connections.
    run.Master.Query.reset();
    run.Target.Query.reset();
    run.UpdateQuery.reset();
    if (target) Detach(*target, targetWasConnected, "target");
    Detach(*master, masterWasConnected, "master");
    if (fErrors != 0) DoLogNextLine("Errors: " + std::to_string(fErrors));
    // Returns true once the comparison has run, even with errors, and false only when it could not
    // start. The number of reported errors is held in fErrors.
    return true;
}

void TTableDataComparer::CompareTables(TRun& aRun) {
    // The names are resolved for this run only (the catalogue's spelling, the master's name for
    // a script without target table); the properties keep what the host set.
    const std::string masterName = TableNameMaster(), targetName = TableNameTarget();
    CompareTablesResolved(aRun);
    // Restored whatever CompareTablesResolved did to the names, including after a failure.
    SetTableNameMaster(masterName);
    SetTableNameTarget(targetName);
}

void TTableDataComparer::CompareTablesResolved(TRun& aRun) {
    // The executor and the script header use the target connection's options, or the master's in
    // script-only use.
    TQORCustomConnection* source = QORConnectionTarget() ? QORConnectionTarget() : QORConnectionMaster();
    fConnectionOptions.Assign(source->ConnectionOptions());
    fIBServerOptions.Assign(source->IBServerOptions());
    if (fSQLExec) {
        fSQLExec->ConnectionOptions.Assign(fConnectionOptions);
        fSQLExec->IBServerOptions.Assign(fIBServerOptions);
        fSQLExec->ScriptFileName = fScriptFileName;
        fSQLExec->BlobFileName = BlobFileName;
    }

    for (TSide* side : {&aRun.Master, &aRun.Target}) {
        // Lists resolved by an earlier run are dropped; Columns too, since ReadTableColumns reads
        // them afresh.
        side->Options.DataList.clear();
        side->Options.KeyList.clear();
        side->Options.ExcludeList.clear();
        side->Options.BlobFields.clear();
        side->Options.Columns.clear();
    }
    if (OnGetDataFields) OnGetDataFields(this, aRun.Master.EventData, aRun.Target.EventData);
    if (OnGetKeyFields) OnGetKeyFields(this, aRun.Master.EventKeys, aRun.Target.EventKeys);
    if (OnGetExcludeFields) OnGetExcludeFields(this, aRun.Master.EventExclude, aRun.Target.EventExclude);

    // The target is resolved first. Because && stops at the first false result, a missing target
    // table is reported without reading the master's catalogue.
    bool ok = ResolveColumns(aRun.Target) && ResolveColumns(aRun.Master);
    if (ok && !aRun.Target.Query) {
        // Script-only use: every master row becomes an INSERT into a table of the same name.
        TCmpTableOptions& t = aRun.Target.Options;
        // Runs after ResolveColumns for both sides, so the target's lists, taken as configured,
        // are replaced by the master's resolved ones.
        t.fTableName = TableNameMaster();
        t.DataList = aRun.Master.Options.DataList;
        t.KeyList = aRun.Master.Options.KeyList;
        t.Columns = aRun.Master.Options.Columns;
        aRun.Target.NameOptions = &aRun.Master.Options;
    }
    // AlignSides pairs the lists, and SameCharacterSets refuses connections that read text in
    // different encodings; if either fails, the merge is skipped.
    ok = ok && AlignSides(aRun) && SameCharacterSets(aRun);

    // The script is opened only when nothing has failed so far, a file name is set and scripts are
    // generated. The encoding's preamble is written first.
    if (ok && !fMsgManager.IsErr() && !fScriptFileName.empty() && ScriptOptions.GenerateScript) {
        std::string error;
        aRun.Encoding = TqorEncoding::qorGetEncoding(Encode);
        aRun.ConnectionText = std::make_unique<TConnectionText>(fIBServerOptions.DBCharSet());
        if (!aRun.Script.Open(fScriptFileName, error) || !aRun.Script.Write(aRun.Encoding->Preamble(), error)) {
            DoErrMsg(error);
            ok = false;
        }
    }
    if (ok && !fMsgManager.IsErr()) {
        try {
            // An exception from the merge is reported, and the files are still closed below.
            Merge(aRun);
        } catch (const std::exception& e) {
            DoErrMsg(e.what());
        }
    }
    std::string error;
    // Closing flushes the buffer, so a write error may appear only here.
    if (!aRun.Script.Close(error)) DoErrMsg(error);
    error.clear();
    if (!aRun.Blob.Close(error)) DoErrMsg(error);
    // The resolved lists are cleared again so that the options keep none of this run's lists;
    // Columns are left as they were read.
    for (TSide* side : {&aRun.Master, &aRun.Target}) {
        side->Options.DataList.clear();
        side->Options.KeyList.clear();
        side->Options.ExcludeList.clear();
        side->Options.BlobFields.clear();
    }
}

// Reads the table's columns from the catalogue; false when the table does not exist.
static bool ReadTableColumns(TQORQuery& q, std::string& aTable, std::vector<TCmpColumnInfo>& aColumns) {
    // The name is bound as a parameter, so it needs no quoting in the SQL text. Trailing blanks of
    // the catalogue's CHAR value are trimmed before comparing.
    auto exists = [&q](const std::string& aName) {
        q.Close();
        q.SQL().Clear();
        q.SQL().Add("Select rdb$relation_name");
        q.SQL().Add("from rdb$relations");
        q.SQL().Add("where rdb$relation_name = :RELATION_NAME");
        q.ParamByName("RELATION_NAME").SetAsString(aName);
        q.Open();
        const bool found = !q.Eof() && qorTrim(q.Fields()[0].AsString()) == aName;
        q.Close();
        return found;
    };
    // The name as stored; a plain name written in lower case finds its upper-case table.
    aTable = BareName(aTable);
    // For example, "customers" is not found, so "CUSTOMERS", a plain name, is tried next. "my
    // table" upper-cased is "MY TABLE", which is not plain, so the lookup fails, and a name
    // already in upper case is not tried twice.
    if (!exists(aTable)) {
        const std::string upper = qorUpperCase(aTable);
        if (upper == aTable || !IsPlainUpperName(upper) || !exists(upper)) return false;
        aTable = upper;
    }
    // The lookup closed the query, and the same query is reused for the column list.
    q.SQL().Clear();
    q.SQL().Add(
        "Select rf.rdb$field_position, rf.rdb$field_name, f.rdb$field_type, f.rdb$field_length, "
        "f.rdb$character_length, f.rdb$character_set_id,");
    q.SQL().Add("  case when f.rdb$computed_blr is Null then 0 else 1 end, cs.rdb$character_set_name, f.rdb$dimensions");
    q.SQL().Add("from rdb$relation_fields rf");
    q.SQL().Add("join rdb$fields f on f.rdb$field_name = rf.rdb$field_source");
    q.SQL().Add("left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id");
    q.SQL().Add("where rf.rdb$relation_name = :RELATION_NAME");
    // Ordering by position keeps catalogue order, and the name breaks ties where positions are
    // equal or null.
    q.SQL().Add("order by rf.rdb$field_position, rf.rdb$field_name");
    q.ParamByName("RELATION_NAME").SetAsString(aTable);
    q.Open();
    aColumns.clear();
    for (; !q.Eof(); q.Next()) {
        TCmpColumnInfo c;
        c.Name = qorTrim(q.Fields()[1].AsString());
        // Null catalogue values become 0. The CASE delivers the computed flag as 0 or 1, so it
        // needs no null check.
        c.FieldType = q.Fields()[2].IsNull() ? 0 : q.Fields()[2].AsInteger();
        c.FieldLength = q.Fields()[3].IsNull() ? 0 : q.Fields()[3].AsInteger();
        c.CharLength = q.Fields()[4].IsNull() ? 0 : q.Fields()[4].AsInteger();
        c.CharSetId = q.Fields()[5].IsNull() ? 0 : q.Fields()[5].AsInteger();
        c.Computed = q.Fields()[6].AsInteger() != 0;
        c.CharSetName = q.Fields()[7].IsNull() ? std::string() : qorTrim(q.Fields()[7].AsString());
        c.Dimensions = q.Fields()[8].IsNull() ? 0 : q.Fields()[8].AsInteger();
        aColumns.push_back(c);
    }
    q.Close();
    return true;
}

bool TTableDataComparer::ResolveColumns(TSide& aSide) {
    TCmpTableOptions& o = aSide.Options;
    // For each list, the event's entries win, then the side's property, then the component-wide
    // list, and blanks are dropped.
    std::vector<std::string> data = CleanList(FirstNotEmpty(aSide.EventData, o.DataFields, CustomDataFields));
    std::vector<std::string> keys = CleanList(FirstNotEmpty(aSide.EventKeys, o.KeyFields, CustomKeyFields));
    std::vector<std::string> exclude =
        CleanList(FirstNotEmpty(aSide.EventExclude, o.ExcludeFields, ExcludeDataFields));
    // Derived is decided before the lists are filled from the catalogue below.
    aSide.DataDerived = data.empty();
    aSide.KeysDerived = keys.empty();
    // A script-only target reads no catalogue and keeps its lists as configured, until
    // CompareTablesResolved replaces them with the master's.
    if (!aSide.Query) {
        o.DataList = data;
        o.KeyList = keys;
        o.ExcludeList = exclude;
        return true;
    }
    // The connection exists whenever the side has a query; the name is used only in messages.
    const std::string database = DatabaseNameOf(*o.Connection());
    try {
        if (!ReadTableColumns(*aSide.Query, o.fTableName, o.Columns)) {
            // The name as it was looked up: upper case unless it needs quotes.
            const std::string upper = qorUpperCase(o.fTableName);
            DoErrMsg("Table: " + (IsPlainUpperName(upper) ? upper : o.fTableName) + " not exists." + kCRLF +
                     "Database: " + database);
            return false;
        }
    } catch (const std::exception& e) {
        DoErrMsg(e.what());
        return false;
    }
    // Configured names are the catalogue's names; a plain name written in lower case finds its
    // upper-case column.
    auto resolve = [&aSide](std::vector<std::string>& aList) {
        for (std::string& name : aList) {
            const std::string bare = BareName(name);
            if (aSide.Column(bare)) {
                name = bare;
            } else if (name.front() != '"' && aSide.Column(qorUpperCase(name)) && IsPlainUpperName(qorUpperCase(name))) {
                name = qorUpperCase(name);
            }
        }
    };
    resolve(data);
    resolve(keys);
    resolve(exclude);
    // A configured name that is no column of the table is refused: it would reach the SQL text.
    for (const std::vector<std::string>* list : {&data, &keys})
        for (const std::string& name : *list)
            if (!aSide.Column(name)) {
                DoErrMsg("Column " + name + " is not a column of table " + o.fTableName + " Database: " + database);
                return false;
            }
    for (const TCmpColumnInfo& c : o.Columns)
        if (!(c.Computed && IgnoreComputedFields)) o.AllFields.push_back(c.Name);
    // An empty list means every column that is not excluded.
    if (data.empty())
        for (const std::string& name : o.AllFields)
            if (!Contains(exclude, name)) data.push_back(name);
    // Blob columns cannot order the rows, so they never become key columns by default.
    if (keys.empty())
        for (const std::string& name : o.AllFields)
            if (!Contains(exclude, name) && !aSide.Column(name)->IsBlob()) keys.push_back(name);
    o.DataList = data;
    o.KeyList = keys;
    o.ExcludeList = exclude;
    // This happens when every column is excluded or left out as computed.
    if (data.empty()) {
        DoErrMsg("There are no data-fields for comparison. Table: " + o.fTableName + " Database: " + database);
        return false;
    }
    if (keys.empty()) {
        DoErrMsg("There are no key-fields for comparison. Table: " + o.fTableName + " Database: " + database);
        return false;
    }
    return true;
}

bool TTableDataComparer::AlignSides(TRun& aRun) {
    TCmpTableOptions& m = aRun.Master.Options;
    TCmpTableOptions& t = aRun.Target.Options;
    // Column lists read from two catalogues pair by name, never by position: a column added at
    // another position on one side must not receive the values of its neighbour.
    auto align = [this, &m, &t](std::vector<std::string>& aMaster, std::vector<std::string>& aTarget, bool aWarn) {
        std::vector<std::string> common;
        for (const std::string& name : aMaster)
            if (Contains(aTarget, name))
                common.push_back(name);
            else if (aWarn)
                DoWrnMsg("Column " + name + " of table " + m.fTableName + " is missing in the target; it is not compared.");
        if (aWarn)
            for (const std::string& name : aTarget)
                if (!Contains(aMaster, name))
                    DoWrnMsg("Column " + name + " of table " + t.fTableName + " is missing in the master; it is not compared.");
        aMaster = common;
        aTarget = common;
    };
    // Configured lists are taken as given and paired by position. Only lists that both sides
    // derived from their catalogues are paired by name, and key lists are paired without warnings.
    if (aRun.Target.Query) {
        if (aRun.Master.DataDerived && aRun.Target.DataDerived) align(m.DataList, t.DataList, true);
        if (aRun.Master.KeysDerived && aRun.Target.KeysDerived) align(m.KeyList, t.KeyList, false);
    }
    // The key columns are always read and written with the row.
    for (TCmpTableOptions* o : {&m, &t})
        for (const std::string& key : o->KeyList)
            if (!Contains(o->DataList, key)) o->DataList.push_back(key);
    // Configured lists of different lengths, or lists that differ in length once the keys are
    // appended, stop the run here.
    if (m.DataList.size() != t.DataList.size()) {
        DoErrMsg(CountMismatchText("data", "DataFields"));
        return false;
    }
    if (m.KeyList.size() != t.KeyList.size()) {
        DoErrMsg(CountMismatchText("key", "KeyFields"));
        return false;
    }
    // A script-only run may continue without keys, because it only inserts.
    if (aRun.Target.Query && m.KeyList.empty()) {
        DoErrMsg("There are no key-fields for comparison. Table: " + m.fTableName +
                 " Database: " + DatabaseNameOf(*m.Connection()));
        return false;
    }
    // BlobFields collects each side's blob columns among the data.
    for (TSide* side : {&aRun.Master, &aRun.Target})
        for (const std::string& name : side->Options.DataList)
            if (const TCmpColumnInfo* c = side->Column(name); c && c->IsBlob()) side->Options.BlobFields.push_back(name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// the merge

// Text keys are read in the byte order of their values as this connection delivers them
// (trailing blanks insignificant), whatever the column's collation: the merge compares them by
// that same rule. Other keys are read by the server's own order, which agrees with the value
// comparison.
std::string TTableDataComparer::OrderExpression(const TSide& aSide, const std::string& aName) const {
    // For example, a VARCHAR(10) text column whose CharSetId is not 0, on a WIN1251 connection
    // with TrimCharFields off, gives CAST(TRIM(TRAILING FROM CAST(name AS VARCHAR(10) CHARACTER
    // SET WIN1251)) AS VARCHAR(40) CHARACTER SET OCTETS). With CharSetId 0 the inner cast is
    // skipped and the length stays FieldLength.
    const std::string quoted = aSide.Quote(aName);
    const TCmpColumnInfo* c = aSide.Column(BareName(aName));
    if (!c || !c->IsText() || c->CharSetId == 1) return quoted;  // OCTETS values are bytes already
    std::string inner = quoted;
    int bytes = std::max(c->FieldLength, 1);
    const std::string charset = aSide.Options.Connection() ? aSide.Options.Connection()->IBServerOptions().DBCharSet() : "";
    if (c->CharSetId != 0 && IsPlainUpperName(charset) && charset != "NONE" && charset != "OCTETS") {
        // The bytes the connection delivers are those of its own character set.
        const int chars = std::max(c->CharLength > 0 ? c->CharLength : c->FieldLength, 1);
        inner = "CAST(" + quoted + " AS VARCHAR(" + std::to_string(chars) + ") CHARACTER SET " + charset + ")";
        // The byte length allows four bytes for each character and is capped at 32765.
        bytes = std::min(chars * 4, 32765);
    }
    // TrimCharFields removes leading blanks too, matching the trimming the value comparison
    // applies.
    inner = (TrimCharFields ? "TRIM(BOTH FROM " : "TRIM(TRAILING FROM ") + inner + ")";
    return "CAST(" + inner + " AS VARCHAR(" + std::to_string(bytes) + ") CHARACTER SET OCTETS)";
}

std::string TTableDataComparer::SelectText(const TSide& aSide) const {
    const TCmpTableOptions& o = aSide.Options;
    // Without data columns, every column is read and no order is given.
    if (o.DataList.empty()) return std::string("select *") + kCRLF + " from " + aSide.QuotedTable;
    std::vector<std::string> order = o.KeyList;
    // Without keys, the rows are ordered by every data column that is not a blob.
    if (order.empty())
        for (const std::string& name : o.DataList)
            if (const TCmpColumnInfo* c = aSide.Column(BareName(name)); !c || !c->IsBlob()) order.push_back(name);
    std::string orderBy;
    for (const std::string& name : order) orderBy += (orderBy.empty() ? "" : ", ") + OrderExpression(aSide, name);
    std::string text = "select " + aSide.QuotedList(o.DataList) + kCRLF + "from " + aSide.QuotedTable;
    if (!orderBy.empty()) text += std::string(kCRLF) + " Order by " + orderBy;
    return text;
}

int TTableDataComparer::CountRows(TSide& aSide, const std::string& aText) {
    TQORQuery& q = *aSide.Query;
    q.Close();
    q.SQL().Clear();
    // A count SQL from OnGetCountSQL replaces the default count.
    q.SQL().Add(aText.empty() ? "Select count(*) from " + aSide.QuotedTable : aText);
    q.Open();
    // An empty result or a result without columns counts as 0.
    const int count = q.Eof() || q.Fields().Count() == 0 ? 0 : static_cast<int>(q.Fields()[0].AsInt64());
    q.Close();
    return count;
}

bool TTableDataComparer::OpenSide(TSide& aSide, const std::string& aText, bool aSupplied) {
    TQORQuery& q = *aSide.Query;
    const TCmpTableOptions& o = aSide.Options;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(aText);
    q.Open();
    TQORFields& fields = q.Fields();
    aSide.Data.clear();
    aSide.Keys.clear();
    // A supplied select contributes all its fields in their order. A generated select contributes
    // its first DataList.size() fields, which are DataList's columns in order.
    const std::size_t count = aSupplied ? static_cast<std::size_t>(fields.Count())
                                        : std::min<std::size_t>(o.DataList.size(), static_cast<std::size_t>(fields.Count()));
    for (std::size_t i = 0; i < count; ++i) aSide.Data.push_back(&fields[static_cast<int>(i)]);
    for (const std::string& key : o.KeyList) {
        const int index = IndexIn(o.DataList, key);
        // In a generated select, a key is the Data entry at the key's index in DataList, so Keys
        // and Data share fields; in a supplied select, a key is looked up by its bare name.
        TQORField* field = !aSupplied && index >= 0 && index < static_cast<int>(count) ? aSide.Data[static_cast<std::size_t>(index)]
                                                                                       : fields.FindField(BareName(key));
        if (!field) {
            DoErrMsg("Key field " + key + " is not in the select of the " + aSide.Which + " table " + o.fTableName + ".");
            return false;
        }
        aSide.Keys.push_back(field);
    }
    return true;
}

void TTableDataComparer::ReportProgress(TRun& aRun) {
    if (OnProgressUpdateMaster) OnProgressUpdateMaster(this, aRun.Master.Passed, aRun.Master.Count);
    if (OnProgressUpdateTarget && aRun.Target.Query) OnProgressUpdateTarget(this, aRun.Target.Passed, aRun.Target.Count);
}

void TTableDataComparer::Merge(TRun& aRun) {
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    m.QuotedTable = m.Quote(m.Options.fTableName);
    t.QuotedTable = t.Quote(t.Options.fTableName);

    try {
        // Rows are counted only when a progress handler is set, since each count is an extra query
        // on each table.
        if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
            std::string masterCount, targetCount;
            if (OnGetCountSQL) OnGetCountSQL(this, masterCount, targetCount);
            m.Count = CountRows(m, masterCount);
            if (t.Query) t.Count = CountRows(t, targetCount);
        }

        std::string masterSQL, targetSQL;
        if (OnGetSelectSQL) OnGetSelectSQL(this, masterSQL, targetSQL);
        // An empty text from OnGetSelectSQL means that side's select is generated and logged.
        const bool masterSupplied = !masterSQL.empty(), targetSupplied = !targetSQL.empty();
        if (!masterSupplied) {
            masterSQL = SelectText(m);
            DoLogNextLine(std::string("Select-SQL for master table:") + kCRLF + masterSQL);
        }
        if (t.Query && !targetSupplied) {
            targetSQL = SelectText(t);
            DoLogNextLine(std::string("Select-SQL for target table:") + kCRLF + targetSQL);
        }
        if (OpenSide(m, masterSQL, masterSupplied) && (!t.Query || OpenSide(t, targetSQL, targetSupplied))) {
            // The key condition names the target's key columns that are no blobs (or, without
            // keys, every column that is no blob).
            aRun.ConditionFields.clear();
            for (TQORField* f : t.Query ? (t.Keys.empty() ? t.Data : t.Keys) : std::vector<TQORField*>())
                if (!f->IsBlob()) aRun.ConditionFields.push_back(f);
            // Blob values go to a file only when they are included and the statements are not run
            // at once; this decides whether the header names a blob file.
            aRun.MasterHasBlob = IncludeBlobs && !fUpdateImmediately && std::any_of(m.Data.begin(), m.Data.end(), [](TQORField* f) { return f->IsBlob(); });
            WriteHeader(aRun);
            MergeRows(aRun);
        }
    } catch (const std::exception& e) {
        DoErrMsg(e.what());
    }
    // Runs even after an exception or a stop, so the statements produced so far still reach the
    // file and the executor.
    FlushStatements(aRun);

    for (TSide* side : {&m, &t}) {
        if (!side->Query) continue;
        // Each side's query is closed and its transaction committed. A failure on one side is
        // reported, and the other side is still handled.
        try {
            side->Query->Close();
            if (side->Options.Connection()->InTransaction()) side->Options.Connection()->Commit();
        } catch (const std::exception& e) {
            DoErrMsg(e.what());
        }
    }
    // Summed as long long so that four int counters cannot overflow the total.
    const long long all = static_cast<long long>(fRecEqual) + fRecInserted + fRecUpdated + fRecDeleted;
    DoLogNextLine("Equal: " + std::to_string(fRecEqual) + ", " + "Inserted: " + std::to_string(fRecInserted) + ", " +
                  "Updated: " + std::to_string(fRecUpdated) + ", " + "Deleted: " + std::to_string(fRecDeleted) + ", " +
                  "All: " + std::to_string(all) + ".");
}

void TTableDataComparer::MergeRows(TRun& aRun) {
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    const bool progress = OnProgressUpdateMaster || OnProgressUpdateTarget;
    int rows = 0;
    // Returning true ends MergeRows at once; the rows not yet read produce nothing.
    auto stopped = [this, &rows] {
        // The host gets a turn now and then, so that its window moves during a long comparison.
        if (++rows % kRowsPerTurn == 0) qorProcessMessages();
        if (!qorStopRequested()) return false;
        DoWrnMsg("The comparison was stopped.");
        return true;
    };
    // Both sides are read in key order. For example, with master keys 1, 3 and target keys 2, 3: 1
    // < 2 inserts 1, then 3 > 2 deletes 2, then 3 = 3 compares the two rows, and both sides reach
    // their end.
    while (!m.AtEnd() && !t.AtEnd()) {
        if (stopped()) return;
        const int order = CompareKeys(aRun);
        if (order < 0) {
            ProduceInsert(aRun);
            Advance(m);
        } else if (order > 0) {
            ProduceDelete(aRun);
            Advance(t);
        } else {
            if (RowsDiffer(aRun))
                ProduceUpdate(aRun);
            else
                ++fRecEqual;
            Advance(m);
            Advance(t);
        }
        if (progress) ReportProgress(aRun);
    }
    // The master rows left over exist only in the master and are inserted; in script-only use this
    // loop handles every row.
    while (!m.AtEnd()) {
        if (stopped()) return;
        ProduceInsert(aRun);
        Advance(m);
        if (progress) ReportProgress(aRun);
    }
    // The target rows left over exist only in the target and are deleted.
    while (!t.AtEnd()) {
        if (stopped()) return;
        ProduceDelete(aRun);
        Advance(t);
        if (progress) ReportProgress(aRun);
    }
}

// Moves to the side's next row. A key equal to the previous row's (the server finds several
// rows for it: NULLs of a nullable unique key, values differing in trailing blanks) marks the
// key ambiguous: no statement is kept for it.
void TTableDataComparer::Advance(TSide& aSide) {
    TKeySnapshot previous;
    // The key is copied before Next because Next overwrites the fields. For example, with keys A,
    // A, B: the first row is group 0, the second has the same key and marks group 0 ambiguous, and
    // the third starts group 1.
    previous.Take(aSide.OrderFields());
    aSide.Query->Next();
    ++aSide.Passed;
    if (aSide.AtEnd()) return;
    if (previous.Same(aSide.OrderFields(), TrimCharFields))
        aSide.Ambiguous.insert(aSide.Group);
    else
        ++aSide.Group;
}

// A statement for a repeated key may have been produced from the first row, before the repeat was
// seen. So statements from an ambiguous group on either side are dropped here and taken off the
// counters.
void TTableDataComparer::FlushStatements(TRun& aRun) {
    for (TSide* side : {&aRun.Master, &aRun.Target})
        if (!side->Ambiguous.empty())
            DoErrMsg("Table " + side->Options.fTableName + ": " + std::to_string(side->Ambiguous.size()) +
                     " key value(s) occur in more than one row of the " + side->Which +
                     (fUpdateImmediately ? " table; statements for these keys may have reached several rows."
                                         : " table; the rows with these keys are left alone."));
    std::vector<const TPending*> kept;
    for (const TPending& p : aRun.Pending) {
        const bool ambiguous = (p.MasterGroup >= 0 && aRun.Master.Ambiguous.count(p.MasterGroup)) ||
                               (p.TargetGroup >= 0 && aRun.Target.Ambiguous.count(p.TargetGroup));
        if (!ambiguous) {
            kept.push_back(&p);
            continue;
        }
        // The counter is chosen by the statement's type, undoing the increment made when Produce
        // accepted it.
        --(p.Typ == stInsert ? fRecInserted : p.Typ == stUpdate ? fRecUpdated : fRecDeleted);
    }
    // The script file keeps the merge order; the executor deletes first, then updates, then
    // inserts, so that a value that moves from one key to another never meets itself in a
    // unique constraint.
    for (const TPending* p : kept) WriteScript(aRun, p->FileText.empty() ? p->Text : p->FileText);
    // Only data statements are added here, because the header statements reached the executor
    // directly in Produce. With UpdateImmediately set through its setter, GenerateScript is off
    // and nothing was queued; the statements have already run, and only the message above reports
    // the ambiguous keys.
    if (fSQLExec)
        for (TStatType typ : {stDelete, stUpdate, stInsert})
            for (const TPending* p : kept)
                if (p->Typ == typ) fSQLExec->Add(p->Text, p->Typ, TableNameTarget(), dboTable, p->Operation);
    aRun.Pending.clear();
}

// Texts read through connections of different character sets hold different bytes for the
// same characters: comparing them would find differences that are none and write text that
// the target stores wrongly.
bool TTableDataComparer::SameCharacterSets(TRun& aRun) {
    // A script-only run reads only the master, so it has nothing to compare.
    if (!aRun.Target.Query) return true;
    const std::string mc = qorUpperCase(QORConnectionMaster()->IBServerOptions().DBCharSet());
    const std::string tc = qorUpperCase(QORConnectionTarget()->IBServerOptions().DBCharSet());
    // Equal names, including two empty ones, need no further check.
    if (mc == tc) return true;
    for (const std::string& name : aRun.Target.Options.DataList)
        if (const TCmpColumnInfo* c = aRun.Target.Column(name); c && (c->IsText() || c->IsBlob()) && c->CharSetId != 1) {
            DoErrMsg("Table " + aRun.Target.Options.fTableName + ": the master connection reads texts in character set " +
                     (mc.empty() ? "NONE" : mc) + ", the target connection in " + (tc.empty() ? "NONE" : tc) +
                     "; the table is not compared.");
            return false;
        }
    return true;
}

int TTableDataComparer::CompareFields(TQORField& aMaster, TQORField& aTarget, bool aOrder) {
    // A host handler replaces the comparison for key order and for row equality alike, so the
    // merge relies on its result agreeing with the order in which the selects read the rows.
    if (OnCompareFields) return OnCompareFields(this, aMaster, aTarget);
    // Otherwise the value rule applies, with the configured trimming and each side's fixed-length
    // flag.
    TTextRule rule;
    rule.Order = aOrder;
    rule.Trim = TrimCharFields;
    rule.MasterFixed = qorIsFixedText(aMaster);
    rule.TargetFixed = qorIsFixedText(aTarget);
    return qorCompareValues(aMaster.View(), aTarget.View(), rule);
}

int TTableDataComparer::CompareKeys(TRun& aRun) {
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    // The master's keys decide: with keys both sides compare Keys, otherwise all Data columns by
    // position. Extra entries on the longer side are ignored.
    const bool keys = !m.Keys.empty();
    const std::vector<TQORField*>& mf = keys ? m.Keys : m.Data;
    const std::vector<TQORField*>& tf = keys ? t.Keys : t.Data;
    const std::size_t n = std::min(mf.size(), tf.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Blobs are skipped unless CompareBlobs is set, and the first nonzero result gives the
        // order.
        if (!CompareBlobs && (mf[i]->IsBlob() || tf[i]->IsBlob())) continue;
        if (const int c = CompareFields(*mf[i], *tf[i], true)) return c;
    }
    return 0;
}

bool TTableDataComparer::RowsDiffer(TRun& aRun) {
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    const std::size_t n = std::min(m.Data.size(), t.Data.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!CompareBlobs && (m.Data[i]->IsBlob() || t.Data[i]->IsBlob())) continue;
        // Array values are never compared, so a row differing only in arrays counts as equal.
        if (m.IsArrayAt(i) || t.IsArrayAt(i)) continue;
        if (CompareFields(*m.Data[i], *t.Data[i], false) != 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// statements

void TTableDataComparer::WriteHeader(TRun& aRun) {
    // Header statements pass through Produce but are not held: they reach the executor and the
    // file at once, before any data statement.
    if (ScriptOptions.DBCharSet) {
        const std::string text = fIBServerOptions.DBCharSetDef();
        if (!text.empty()) Produce(aRun, text, stCharSet, dboUnknown, odbSet, {});
    }
    if (ScriptOptions.SQLDialect) {
        const std::string text = fIBServerOptions.SQLDialectDef();
        if (!text.empty()) Produce(aRun, text, stSet, dboUnknown, odbSet, {});
    }
    if (ScriptOptions.Connect) {
        // The executor's statement carries the password to attach; the file never does.
        TConnectionOptions withoutPassword;
        withoutPassword.Assign(fConnectionOptions);
        withoutPassword.Password.clear();
        // The password-less text goes to the file as aFileText.
        const std::string text = fIBServerOptions.ConnectDatabaseDef(fConnectionOptions);
        if (!text.empty())
            Produce(aRun, text, stConnect, dboUnknown, odbSet, {}, fIBServerOptions.ConnectDatabaseDef(withoutPassword));
    }
    if (aRun.MasterHasBlob && !BlobFileName.empty() && ScriptOptions.GenerateScript) {
        namespace fs = std::filesystem;
        const fs::path blob = fs::absolute(BlobFileName);
        const fs::path script = fs::absolute(fScriptFileName.empty() ? BlobFileName : fScriptFileName);
        // When both files share a directory, only the blob file's name is written; otherwise its
        // absolute path is written. The executor receives the absolute path as the statement's
        // object name.
        const std::string shown = blob.parent_path() == script.parent_path() ? blob.filename().string() : blob.string();
        // The file exists from here on, so that executing the script finds it even when no
        // blob value is written.
        if (OpenBlobFile(aRun))
            Produce(aRun, "SET BLOBFILE " + qorQuotedStr(shown, dbInterBase), stSetBlobFile, dboUnknown, odbSet,
                    blob.string());
    }
}

bool TTableDataComparer::OpenBlobFile(TRun& aRun) {
    // The file is opened on first use; after a failure it is never tried again in this run.
    if (aRun.Blob.IsOpen()) return true;
    if (aRun.BlobFailed) return false;
    std::string error;
    if (!aRun.Blob.Open(BlobFileName, error)) {
        DoErrMsg(error);
        aRun.BlobFailed = true;
        return false;
    }
    return true;
}

bool TTableDataComparer::BlobsCarried(const TRun& aRun) const {
    // Immediate execution passes blob values as parameters, while a script needs IncludeBlobs and
    // a working blob file.
    return fUpdateImmediately || (IncludeBlobs && !BlobFileName.empty() && !aRun.BlobFailed);
}

void TTableDataComparer::RowError(TRun& aRun, const std::string& aWhat) {
    // Only the first failure of a row is kept, and the caller reports it once.
    if (aRun.RowFailure.empty()) aRun.RowFailure = aWhat;
}

// The literal of a value. Exact literals (key conditions) ignore the configured formats and
// trimming, which could make the condition miss its row or hit another.
std::string TTableDataComparer::Literal(TRun& aRun, TQORField& aField, bool aExact, bool aDateOnly) {
    TQORValueView v = aField.View();
    if (aDateOnly && v.Kind == vkTimeStamp) v.Kind = vkDate;  // a DATE column takes no time
    if (v.Kind == vkNull) return "Null";
    // A blob never enters a key condition as a value; otherwise its bytes go to the blob file.
    if (aField.IsBlob()) return aExact ? "Null" : BlobLiteral(aRun, v.Text);
    // Default-constructed options, so exact literals use the default formats whatever the host
    // configured.
    static const TScriptOptions kExactFormats;
    const TScriptOptions& formats = aExact ? kExactFormats : ScriptOptions;
    switch (v.Kind) {
        // A scaled integer is turned into its decimal text by QORScaledToStr.
        case vkInteger: return v.Scale == 0 ? std::to_string(v.Int) : QORScaledToStr({v.Int, v.Scale});
        case vkFloat:
        case vkDouble: return qorFloatLiteral(v, formats);
        case vkText: {
            std::string text;
            // Trimming follows TrimCharFields only for values, never for conditions.
            if (!qorTextLiteral(TrimCharFields && !aExact ? qorTrimSpaces(v.Text, true) : v.Text, text))
                RowError(aRun, "column " + aField.FieldName() + " holds a NUL character, which no text literal can carry");
            return text;
        }
        case vkBytes: return qorHexLiteral(v.Text);
        case vkDate:
        case vkTime:
        case vkTimeStamp: return qorDateTimeLiteral(v, formats);
        case vkBoolean: return v.Bool ? "TRUE" : "FALSE";
        case vkNull: break;
    }
    return {};
}

std::string TTableDataComparer::BlobLiteral(TRun& aRun, std::string_view aBytes) {
    // With IncludeBlobs off, the row cannot be written without losing its blob, so it is refused.
    if (!IncludeBlobs) {
        RowError(aRun, "blob values are not carried (IncludeBlobs is off)");
        return "Null";
    }
    // An empty BlobFileName sets BlobFailed so that the error is shown once; each later row still
    // records its own failure.
    if (BlobFileName.empty()) {
        if (!aRun.BlobFailed) DoErrMsg("BlobFileName is not specified. Cann't save BLOBs.");
        aRun.BlobFailed = true;
    }
    if (aRun.BlobFailed || !OpenBlobFile(aRun)) {
        RowError(aRun, "its blob values cannot be written to the blob file");
        return "Null";
    }
    const std::uint64_t offset = aRun.Blob.Size();
    std::string error;
    // For example, offset 0xFFFFFF00 plus 0x200 bytes passes the limit: the value is refused, the
    // file is closed and every later blob value is refused.
    if (offset + aBytes.size() > kMaxBlobFileOffset) {
        error = "Blob file " + BlobFileName + " would exceed 4 GB; further blob values are not written.";
    } else if (aRun.Blob.Write(aBytes, error)) {
        char buffer[32];
        // For example, offset 0x1A0 and 5 bytes give :h000001A0_00000005, a reference into the
        // file named by SET BLOBFILE.
        std::snprintf(buffer, sizeof buffer, ":h%08X_%08X", static_cast<unsigned>(offset),
                      static_cast<unsigned>(aBytes.size()));
        return buffer;
    }
    DoErrMsg(error);
    aRun.BlobFailed = true;
    std::string ignored;
    aRun.Blob.Close(ignored);
    RowError(aRun, "its blob values cannot be written to the blob file");
    return "Null";
}

std::string TTableDataComparer::MasterValue(TRun& aRun, std::size_t aIndex) {
    // Index 0 gives :DATA1, which ExecuteImmediately binds to Master.Data[0].
    if (fUpdateImmediately) return ":DATA" + std::to_string(aIndex + 1);
    TQORField& field = *aRun.Master.Data[aIndex];
    const TSide& t = aRun.Target;
    // The target column decides whether a timestamp is cut to a date, because the value goes into
    // that column.
    const TCmpColumnInfo* column = aIndex < t.Options.DataList.size() ? t.Column(t.Options.DataList[aIndex]) : nullptr;
    std::string text = Literal(aRun, field, false, column && column->FieldType == kDateFieldType);
    // The host may replace the literal; its text goes into the statement as it is.
    if (OnGetDataValue) OnGetDataValue(this, field, text);
    return text;
}

// The condition that finds the side's current row: text keys compare by the bytes of their
// character set (as the merge does), not by the column's collation; FLOAT keys compare as FLOAT.
std::string TTableDataComparer::KeyCondition(TRun& aRun, TSide& aSide, bool aParameters) {
    // Uses the side's own names and fields, so the master's row names the failed insert and the
    // target's row locates an update or delete.
    const std::vector<std::string>& names = aSide.OrderNames();
    const std::vector<TQORField*>& fields = aSide.OrderFields();
    std::string condition;
    int parameter = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        TQORField& f = *fields[i];
        // Blob and array keys are left out of the condition.
        if (f.IsBlob()) continue;
        const std::string columnName = i < names.size() ? names[i] : f.FieldName();
        const TCmpColumnInfo* column = aSide.Column(BareName(columnName));
        if (column && column->IsArray()) continue;
        // The number counts every column that enters the condition, including those written as is
        // Null, so that :KEYn is bound by ExecuteImmediately to entry n of ConditionFields.
        ++parameter;
        std::string name = aSide.Quote(columnName);
        condition += condition.empty() ? "" : " and ";
        // A null key cannot match with =, so it is written as is Null, and no parameter is bound
        // for it.
        if (f.IsNull()) {
            condition += name + " is Null";
            continue;
        }
        // Only a character set name in plain form is appended, so an unusual name never reaches
        // the SQL text.
        if (column && column->IsText() && IsPlainUpperName(column->CharSetName)) name += " COLLATE " + column->CharSetName;
        std::string value = aParameters ? ":KEY" + std::to_string(parameter) : Literal(aRun, f, true);
        // A plain decimal literal would be compared at a wider precision than the stored
        // single-precision value.
        if (!aParameters && f.View().Kind == vkFloat) value = "CAST(" + value + " AS FLOAT)";
        condition += name + " = " + value;
    }
    return condition;
}

void TTableDataComparer::ProduceInsert(TRun& aRun) {
    // Insert, update and delete each return at once when AllowedOperations excludes them, so the
    // row counts as neither inserted nor equal.
    if (!AllowedOperations.Contains(dcopInsert)) return;
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    aRun.RowFailure.clear();
    std::string columns, values;
    for (std::size_t i = 0; i < m.Data.size(); ++i) {
        // Arrays are skipped on both sides, so the column keeps its default in the target.
        if (m.IsArrayAt(i) || t.IsArrayAt(i)) continue;
        // A non-null blob that cannot be carried refuses the row, rather than inserting it without
        // its value.
        if (m.Data[i]->IsBlob() && !m.Data[i]->IsNull() && !BlobsCarried(aRun))
            RowError(aRun, "its blob values cannot be carried");
        // The column name comes from the target's DataList at the same position, since the lists
        // are paired by position.
        columns += (columns.empty() ? "" : ", ") + t.Quote(i < t.Options.DataList.size() ? t.Options.DataList[i] : m.Data[i]->FieldName());
        values += (values.empty() ? "" : ", ") + MasterValue(aRun, i);
    }
    // The row is refused whole and reported with the master's key; no statement is produced.
    if (!aRun.RowFailure.empty()) {
        DoErrMsg("Table " + TableNameTarget() + ": the row " + KeyCondition(aRun, m, false) + " is not inserted: " +
                 aRun.RowFailure + ".");
        return;
    }
    const std::string text = "INSERT INTO " + t.QuotedTable + " (" + columns + ")" + kCRLF + "VALUES(" + values + ")";
    // Counted only when Produce accepts it; FlushStatements may take it off again.
    if (Produce(aRun, text, stInsert, dboTable, odbInsert, TableNameTarget())) ++fRecInserted;
}

void TTableDataComparer::ProduceUpdate(TRun& aRun) {
    if (!AllowedOperations.Contains(dcopUpdate)) return;
    TSide& m = aRun.Master;
    TSide& t = aRun.Target;
    aRun.RowFailure.clear();
    std::string pieces;
    // The bound covers side lists that differ in length, as a supplied select can give.
    const std::size_t n = std::min({m.Data.size(), t.Data.size(), t.Options.DataList.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (m.IsArrayAt(i) || t.IsArrayAt(i)) continue;
        // Only the columns that differ are set.
        if (CompareFields(*m.Data[i], *t.Data[i], false) == 0) continue;
        // A blob that cannot be carried keeps its old value rather than being set to Null.
        if (m.Data[i]->IsBlob() && !BlobsCarried(aRun)) {
            // Never Null over a value that could not be carried.
            if (!aRun.BlobWarned) DoWrnMsg("Blob values cannot be carried; blob columns of table " + TableNameTarget() + " are not updated.");
            aRun.BlobWarned = true;
            continue;
        }
        pieces += (pieces.empty() ? "" : ",") + std::string(kCRLF) + t.Quote(t.Options.DataList[i]) + "=" + MasterValue(aRun, i);
    }
    if (!aRun.RowFailure.empty()) {
        DoErrMsg("Table " + TableNameTarget() + ": the row " + KeyCondition(aRun, t, false) + " is not updated: " +
                 aRun.RowFailure + ".");
        return;
    }
    // Nothing is produced when every difference was a skipped blob.
    if (pieces.empty()) return;
    // With immediate execution the condition uses parameters bound from ConditionFields; otherwise
    // it uses exact literals.
    const std::string text = "UPDATE " + t.QuotedTable + " SET " + pieces + kCRLF + "WHERE " + KeyCondition(aRun, t, fUpdateImmediately);
    if (Produce(aRun, text, stUpdate, dboTable, odbUpdate, TableNameTarget())) ++fRecUpdated;
}

void TTableDataComparer::ProduceDelete(TRun& aRun) {
    if (!AllowedOperations.Contains(dcopDelete)) return;
    // The target's current row is located by the target's own key values.
    const std::string text = "DELETE FROM " + aRun.Target.QuotedTable + " WHERE " + KeyCondition(aRun, aRun.Target, fUpdateImmediately);
    if (Produce(aRun, text, stDelete, dboTable, odbDelete, TableNameTarget())) ++fRecDeleted;
}

bool TTableDataComparer::Produce(TRun& aRun, const std::string& aText, TStatType aTyp, TDbObject aObjType,
                                 TDbOperation aOperation, const std::string& aObjName, const std::string& aFileText) {
    bool accept = true;
    // The host may inspect and veto each statement; a vetoed one is neither executed, written nor
    // counted.
    if (OnAddResultSQL) OnAddResultSQL(this, accept, aText, aTyp, aObjName, aObjType, aOperation);
    if (!accept) return false;
    const bool dml = aTyp == stInsert || aTyp == stUpdate || aTyp == stDelete;
    // Runs before the script check, so immediate execution works with GenerateScript off.
    if (fUpdateImmediately && dml) ExecuteImmediately(aRun, aText);
    if (!ScriptOptions.GenerateScript) return true;
    if (dml) {
        TPending p;
        p.Text = aText;
        p.FileText = aFileText;
        p.Typ = aTyp;
        p.Operation = aOperation;
        // The groups tie the statement to its rows so that FlushStatements can drop it when a key
        // proves ambiguous; a script-only run records no target group.
        if (aTyp != stDelete) p.MasterGroup = aRun.Master.Group;
        if (aTyp != stInsert && aRun.Target.Query) p.TargetGroup = aRun.Target.Group;
        aRun.Pending.push_back(std::move(p));
        return true;
    }
    // Header statements go straight to the executor and the file, ahead of every held data
    // statement.
    if (fSQLExec) fSQLExec->Add(aText, aTyp, aObjName, aObjType, aOperation);
    WriteScript(aRun, aFileText.empty() ? aText : aFileText);
    return true;
}

void TTableDataComparer::WriteScript(TRun& aRun, const std::string& aText) {
    if (!aRun.Script.IsOpen()) return;
    // Text arrives in the connection's character set and is converted to UTF-8 before the script's
    // encoding turns it into bytes.
    const std::string text = aRun.ConnectionText ? aRun.ConnectionText->ToUTF8(aText) : aText;
    std::string error;
    if (!aRun.Script.Write(aRun.Encoding->GetBytes(text + ";" + kCRLF), error)) {
        DoErrMsg(error);
        // After a failed write the file is closed, so IsOpen stops later writes and the error is
        // reported once.
        aRun.Script.Close(error);
    }
}

void TTableDataComparer::ExecuteImmediately(TRun& aRun, const std::string& aText) {
    if (!aRun.UpdateQuery) return;
    TQORQuery& q = *aRun.UpdateQuery;
    try {
        q.Close();
        // Parameter checking makes the query parse the :DATA and :KEY names from the text.
        q.SetParamCheck(true);
        q.SQL().Clear();
        q.SQL().Add(aText);
        TQORParams& params = q.Params();
        for (int i = 0; i < params.Count(); ++i) {
            TQORParam& p = params[i];
            const std::string name = qorUpperCase(p.Name());
            const bool data = name.starts_with("DATA");
            int index = 0;
            // A name starting with DATA gives its number after four characters; any other name
            // gives its number after three, so KEY2 gives 2. A name without a number of 1 or more
            // is left unbound.
            if (!qorTryStrToInt(std::string_view(name).substr(data ? 4 : 3), index) || index < 1) continue;
            const std::vector<TQORField*>& source = data ? aRun.Master.Data : aRun.ConditionFields;
            // For example, :DATA3 takes Master.Data[2] and :KEY1 takes ConditionFields[0]; a
            // number beyond the list leaves the parameter unbound.
            if (static_cast<std::size_t>(index) <= source.size()) p.Assign(*source[static_cast<std::size_t>(index) - 1]);
        }
        // The host may adjust the query before it runs.
        if (BeforeOpen) BeforeOpen(this, q);
        q.ExecSQL();
    } catch (const std::exception& e) {
        DoErrMsg(e.what());
    }
    // The text is cleared even after a failure, so the next statement starts empty.
    q.SQL().Clear();
}

}  // namespace qor
