// The object body parser's entry points (which text of which object, the script parser's body
// hooks), its error prefixes, and the links it makes through the query scopes.
#include "qorIbExParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorParseBuffer.h"
#include "qorUtils.h"

#include <algorithm>

namespace qor {

namespace {
// Deeper compares fNest with this; once it is reached, fTooDeep makes ErrMsg drop every later
// error of the same body.
constexpr int MaxNesting = 150;  // deeper expressions, blocks or queries are refused
// ErrMsg counts the errors of a body in fBodyErrors: the 101st is replaced by "Too many errors."
// and each one after it is dropped.
constexpr int MaxBodyErrors = 100;  // a body that far off says nothing more by further errors
}

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) {}

TIbExParser::~TIbExParser() = default;

// Children are also TIbExParser objects with the same extractor, so they parse bodies too and
// apply the same name rules.
std::unique_ptr<TIbParser> TIbExParser::NewChildParser() { return std::make_unique<TIbExParser>(Extractor()); }

// "^=", "~=", "!=" are "not equal", "!<" and the like "not less" / "not greater": inside a body
// the caret is an operator, never the terminator.
void TIbExParser::ScanSymbol() {
    // The current character and PeekChar are only inspected here; both are consumed only when the
    // pair matches.
    if ((ch == '^' || ch == '~' || ch == '!') && (PeekChar() == '=' || PeekChar() == '<' || PeekChar() == '>')) {
        // The start position and quote state are set here because this path returns without
        // calling TIbParser::ScanSymbol.
        SyBegPos = CurPos();
        StrQuoteCh = 0;
        QuotedIdent = false;
        // The second character is saved before NextChar moves past it.
        const char32_t op = PeekChar();
        NextChar();
        NextChar();
        // Example: "!<" gives op '<' and so syGreaterEqual, since "not less" means greater or
        // equal; "^>" gives syLessEqual.
        Sy = op == '=' ? syNotEqual : op == '<' ? syGreaterEqual : syLessEqual;
        return;
    }
    TIbParser::ScanSymbol();
}

// ---- entry points ----

bool TIbExParser::ParseObjBody(TDbObj* aObj) {
    // Cleared first, so LastBodyErrors holds only the errors of this call.
    fLastBodyErrors.clear();
    // Messages from this index on were added by this call; the loop below collects the error texts
    // among them.
    const int before = MsgManager().ErrCount();
    // Stored texts are read with "^" as the terminator, so a ";" inside a body ends a statement
    // rather than the body.
    SetTerm("^");
    auto* prc = dynamic_cast<TPrcData*>(aObj);
    auto* trg = dynamic_cast<TTrgData*>(aObj);
    auto* viw = dynamic_cast<TViwData*>(aObj);
    auto* idx = dynamic_cast<TIdxData*>(aObj);
    auto* fld = dynamic_cast<TFldData*>(aObj);
    auto* dmn = dynamic_cast<TDmnData*>(aObj);
    auto* ctr = dynamic_cast<TCtrData*>(aObj);
    auto* pkg = dynamic_cast<TPkgData*>(aObj);
    if (!aObj) {
        ErrMsg("Expression / body parsing not implemented.");
    } else if (prc || trg || viw || idx || fld || (ctr && ctr->ctType() == ctCheck)) {
        // A constraint gets here only when it is a check; any other constraint falls through to
        // the not-implemented error.
        ParseStoredText(aObj, aObj->Body());
    } else if (dmn) {
        ParseStoredText(aObj, dmn->Data()->CheckDef);
        ParseStoredText(aObj, dmn->Data()->DefValue());
    } else if (pkg) {
        // ParseObjTxt passes ParseBody on to ParsePackageText, so the header is read with it false
        // and the body with it true; the caller's value is then restored.
        const bool parseBody = pkg->ParseBody;
        pkg->ParseBody = false;
        ParseStoredText(aObj, pkg->HeaderBody);
        pkg->ParseBody = true;
        ParseStoredText(aObj, pkg->Body());
        pkg->ParseBody = parseBody;
    } else {
        // Set only around the message, so that ErrMsg puts the object's name in front of it.
        fParsedObj = aObj;
        ErrMsg("Body parsing for DB-Obj: (" + aObj->ClassName() + ") not implemented.");
        fParsedObj = nullptr;
    }
    const auto& messages = MsgManager().Messages();
    // Only error-type messages count, joined by CR LF; two errors "a" and "b" give "a\r\nb".
    for (std::size_t i = static_cast<std::size_t>(before); i < messages.size(); ++i)
        if (messages[i]->MsgType == mt_Err) {
            if (!fLastBodyErrors.empty()) fLastBodyErrors += "\r\n";
            fLastBodyErrors += messages[i]->Msg;
        }
    // True when this call added no error; warnings do not change the result.
    return MsgManager().ErrCount() == before;
}

void TIbExParser::ParseStoredText(TDbObj* aObj, const std::string& aText) {
    // Blank text is skipped: no buffer is made and no message is added.
    if (qorTrim(aText).empty()) return;
    // The text is read from its own string buffer, which FreeBuffer releases after parsing.
    StartBuffer(NewStringBuffer(aText));
    // Loads the first symbol, which ParseObjTxt expects to be current.
    NextSymbol();
    ParseObjTxt(aObj);
    // A body must end at the end of its text or at a terminator; any symbol left over is reported
    // once.
    if (Sy != syEOF && Sy != syTerm) {
        fParsedObj = aObj;  // the message names the object
        ErrMsg("Unexpected text after the end of the body: " + SymbolName(Sy));
        fParsedObj = nullptr;
    }
    FreeBuffer();
}

void TIbExParser::ParseObjTxt(TDbObj* aObj) {
    // Per-body state is reset, so no variable, scope, CTE or sub-routine of an earlier object
    // carries over into this one.
    LocalVariables.clear();
    fScopes.clear();
    fCteNames.clear();
    fSubRoutines.clear();
    fParsedObj = aObj;
    // Errors counted from here on belong to this body; BodyHasError compares against this count.
    fBodyErrBase = MsgManager().ErrCount();
    fNest = 0;
    fTooDeep = false;
    fBodyErrors = 0;
    // While this is raised, ReadBody treats a body it meets (a sub-routine or package member) as
    // nested.
    ++fBodyDepth;
    if (dynamic_cast<TTrgData*>(aObj)) {
        // A trigger has no parameters to add; ParseRoutineText is told that it is reading a
        // trigger.
        ParseRoutineText(true);
    } else if (auto* prc = dynamic_cast<TPrcData*>(aObj)) {
        // Parameter names become locals before the body is read, so LinkColumnRef does not take a
        // parameter for a generator.
        LinkParams(*prc);
        AddParamNames(*prc);
        ParseRoutineText(false);
    } else if (auto* pkg = dynamic_cast<TPkgData*>(aObj)) {
        ParsePackageText(pkg, pkg->ParseBody);
    } else if (dynamic_cast<TViwData*>(aObj)) {
        ParseSelect();
    } else if (auto* fld = dynamic_cast<TFldData*>(aObj)) {
        // A computed column is read over its own table; OwnObj is the fallback when the collection
        // lacks a table of that name.
        ParseTableExpression(fld->OwnObj, fld->OwnName);
    } else if (auto* idx = dynamic_cast<TIdxData*>(aObj)) {
        // Index and check expressions have only a table name and no fallback object.
        ParseTableExpression(nullptr, idx->TblName);
    } else if (auto* ctr = dynamic_cast<TCtrData*>(aObj)) {
        ParseTableExpression(nullptr, ctr->TblName());
    } else if (dynamic_cast<TDmnData*>(aObj)) {
        ParseCondition();
    }
    // Cleared again after reading, so no scope or local outlives the body; with fParsedObj null,
    // later errors go unprefixed to TIbParser::ErrMsg.
    --fBodyDepth;
    fScopes.clear();
    fParsedObj = nullptr;
    LocalVariables.clear();
}

void TIbExParser::ParseTableExpression(TDbObj* aTable, const std::string& aTableName) {
    // The scope holds only the table and is marked second pass, so LinkColumnRef resolves columns
    // at once instead of waiting on AnyFirstPass.
    TScope& scope = PushScope();
    scope.SecondPass = true;
    // The collection's table or view comes first; aTable is used only when it is itself a table.
    TDbObj* table = FindByName(aTableName, {dboTable, dboView});
    if (!table && dynamic_cast<TTblData*>(aTable)) table = aTable;
    scope.Tables.push_back({aTableName, {}, table});
    // The catalogue keeps "(expr)"; a script may bring COMPUTED BY or CHECK before it.
    if (Word("COMPUTED")) {
        // Skipping these words lets the catalogue's "(expr)" and a script's "COMPUTED BY (expr)"
        // or "CHECK (expr)" parse alike.
        NextSymbol();
        if (Word("BY")) NextSymbol();
    }
    if (Word("CHECK")) NextSymbol();
    ParseCondition();
    PopScope();
}

// ---- the script parser's hooks ----

void TIbExParser::ReadBody(TDbObj* aObj, int aStartPos) {
    // Fields, constraints and indices hold a parenthesised expression: the script parser reads it
    // first, and then it is parsed again.
    const bool parenthesised =
        dynamic_cast<TFldData*>(aObj) || dynamic_cast<TCtrData*>(aObj) || dynamic_cast<TIdxData*>(aObj);
    if (parenthesised) {
        // The text is kept as the script parser keeps it; the expression is then read again.
        TParseContext start(this);
        TIbParser::ReadBody(aObj, aStartPos);
        // When the base reader does not stop on ")", the text is not parsed again.
        if (Sy != syRParen) return;
        TParseContext end(this);
        start.GotoContext();
        // ParseObjTxt resets locals and scopes and sets fParsedObj and fBodyErrBase; saving and
        // restoring them keeps the state of any body around this one.
        const std::vector<std::string> locals = std::move(LocalVariables);
        TDbObj* outer = fParsedObj;
        const int outerErrBase = fBodyErrBase;
        auto scopes = std::move(fScopes);
        ParseObjTxt(aObj);
        fScopes = std::move(scopes);
        fBodyErrBase = outerErrBase;
        fParsedObj = outer;
        LocalVariables = locals;
        // Reading goes on after ")", where the script parser had stopped.
        end.GotoContext();
        return;
    }
    // A negative aStartPos means the body starts at the current symbol.
    const int start = aStartPos >= 0 ? aStartPos : SyBegPos;
    const std::string savedTerm = TermStr();
    // In a ";"-terminated script, "^" ends the body instead, so the semicolons of its statements
    // are read as part of it.
    if (savedTerm == ";") SetTerm("^");
    // A depth above zero means another body is being read, so this object is a sub-routine or
    // package member inside it.
    if (fBodyDepth > 0) {
        // A sub-routine or package member: what it uses is used by the routine around it.
        const std::vector<std::string> locals = std::move(LocalVariables);
        LocalVariables.clear();
        auto scopes = std::move(fScopes);
        if (auto* prc = dynamic_cast<TPrcData*>(aObj)) AddParamNames(*prc);
        // Raised, so members nested deeper are again seen as nested.
        ++fBodyDepth;
        if (auto* pkg = dynamic_cast<TPkgData*>(aObj))
            ParsePackageText(pkg, pkg->ParseBody);
        else
            ParseRoutineText(dynamic_cast<TTrgData*>(aObj) != nullptr);
        --fBodyDepth;
        fScopes = std::move(scopes);
        LocalVariables = locals;
    } else {
        // A top-level body: ParseObjTxt sets fParsedObj and resets the state itself.
        ParseObjTxt(aObj);
    }
    // Once the script's terminator is restored, a closing ";" read while "^" was active becomes
    // syTerm, so the script parser sees the statement end.
    SetTerm(savedTerm);
    if (savedTerm == ";" && Sy == sySemicolon) Sy = syTerm;
    // At top level, whatever is left before the terminator is skipped; nested members stop where
    // their grammar ends.
    if (fBodyDepth == 0 && Sy != syTerm && Sy != syEOF) SkipToTerm();
    const std::string text = TextFrom(start);
    // A package header (ParseBody false) is stored normalised in HeaderBody; every other object
    // keeps the text as its body.
    if (auto* pkg = dynamic_cast<TPkgData*>(aObj); pkg && !pkg->ParseBody)
        pkg->HeaderBody = qorNormalizeText(text);
    else
        aObj->SetBody(text);
}

std::string TIbExParser::ReadDefaultValue(TDbObj* aObj) {
    // Inside a body, a default without parentheses may be any expression, and it is parsed so that
    // what it uses gets linked.
    if (Sy != syLParen && fBodyDepth > 0) {
        // A variable of a body (or a sub-routine's parameter) starts with any expression.
        const int start = SyBegPos;
        ParseCondition();
        return TextFrom(start);
    }
    // Outside a body, an unparenthesised default is left to the script parser.
    if (Sy != syLParen) return TIbParser::ReadDefaultValue(aObj);
    const int start = SyBegPos;
    NextSymbol();
    ParseCondition();
    // When ")" is current, the length includes it: "(" at 10 and ")" at 14 give 5 characters.
    std::string value = GetText(start, SyBegPos + 1 - start);
    NeedSy(syRParen);
    return value;
}

// ---- messages ----

void TIbExParser::ErrMsg(const std::string& aMsg) {
    // Without a parsed object, the message goes to the script parser unprefixed.
    if (!fParsedObj) return TIbParser::ErrMsg(aMsg);
    // Past its depth limit or a hundred errors a body is refused as a whole: the symbols still
    // passed to its end would each add an error and cost time without telling anything.
    if (fTooDeep || fBodyErrors > MaxBodyErrors) return;
    // The increment counts this error first, so the 101st becomes "Too many errors." and the guard
    // above drops every later one.
    const std::string msg = ++fBodyErrors > MaxBodyErrors ? std::string("Too many errors.") : aMsg;
    // The prefix names the kind, as in "Procedure P: "; a non-check constraint or a field with an
    // empty body keeps only "name: ".
    std::string prefix = fParsedObj->ObjName() + ": ";
    if (dynamic_cast<TPrcData*>(fParsedObj))
        prefix = "Procedure " + prefix;
    else if (dynamic_cast<TTrgData*>(fParsedObj))
        prefix = "Trigger " + prefix;
    else if (dynamic_cast<TViwData*>(fParsedObj))
        prefix = "View " + prefix;
    else if (dynamic_cast<TIdxData*>(fParsedObj))
        prefix = "Index " + prefix;
    else if (auto* ctr = dynamic_cast<TCtrData*>(fParsedObj); ctr && ctr->ctType() == ctCheck)
        prefix = "Check-constraint " + prefix;
    else if (auto* fld = dynamic_cast<TFldData*>(fParsedObj); fld && !fld->Body().empty())
        prefix = "Field " + fld->OwnName + "/" + prefix;
    // DoErrorMessage is called only while IsErr() is false, but every error is still recorded
    // below.
    if (!MsgManager().IsErr()) DoErrorMessage(prefix + msg + GetScriptInfo());
    // Errors in a script are recorded by file and position; errors in stored texts are recorded by
    // object and position.
    if (!ScriptFileName().empty())
        MsgManager().AddScriptMsg(prefix + msg, ScriptFileName(), PosX(), PosY(), mt_Err);
    else
        MsgManager().AddObjMsg(prefix + msg, fParsedObj, PosX(), PosY(), mt_Err);
}

// ---- helpers ----

void TIbExParser::NeedWord(const char* aWord) {
    if (Word(aWord))
        NextSymbol();
    else
        ExpectIdent(aWord);
}

void TIbExParser::NeedSy(int aSy) {
    if (Sy == aSy)
        NextSymbol();
    else
        Expect(aSy);
}

// fNest is not changed here, only compared; past the limit the body is marked too deep, and one
// symbol is consumed so the caller still moves on.
bool TIbExParser::Deeper() {
    if (fNest < MaxNesting) return true;
    ErrMsg("Nesting too deep.");
    fTooDeep = true;
    NextSymbol();
    return false;
}

// True when this body added an error since ParseObjTxt set fBodyErrBase.
bool TIbExParser::BodyHasError() const { return MsgManager().ErrCount() > fBodyErrBase; }

TIbExParser::TScope& TIbExParser::PushScope() {
    // Each scope is held on the heap, so the returned reference stays valid while more scopes are
    // pushed.
    fScopes.push_back(std::make_unique<TScope>());
    return *fScopes.back();
}

void TIbExParser::PopScope() {
    if (!fScopes.empty()) fScopes.pop_back();
}

bool TIbExParser::AnyFirstPass() const {
    // True while any open query is still in its first pass, so its table references may be
    // incomplete.
    return std::any_of(fScopes.begin(), fScopes.end(), [](const auto& s) { return !s->SecondPass; });
}

bool TIbExParser::IsLocal(const std::string& aName) const {
    return std::find(LocalVariables.begin(), LocalVariables.end(), aName) != LocalVariables.end();
}

// ---- links ----

TDbObj* TIbExParser::FindByName(const std::string& aName, std::initializer_list<TDbObject> aKinds) const {
    // No collection, an empty name or a system name beginning "RDB$" finds nothing.
    if (!Objs || aName.empty() || aName.rfind("RDB$", 0) == 0) return nullptr;
    // Kinds are tried in the order given and the first hit wins; {dboTable, dboView} prefers a
    // table over a view of the same name.
    for (TDbObject kind : aKinds) {
        TDbObj* found = nullptr;
        switch (kind) {
            case dboTable: found = Objs->GetTable(aName); break;
            case dboView: found = Objs->GetView(aName); break;
            case dboProcedure: found = Objs->GetProcedure(aName); break;
            case dboException: found = Objs->GetException(aName); break;
            case dboGenerator: found = Objs->GetGenerator(aName); break;
            case dboIndex: found = Objs->GetIndex(aName); break;
            case dboFunction: found = Objs->GetFunction(aName); break;
            case dboPackage: found = Objs->GetPackage(aName); break;
            default: break;
        }
        if (found) return found;
    }
    return nullptr;
}

void TIbExParser::Link(TDbObj* aUsed, const std::string& aColumn) {
    // Nothing is linked for a null object or for the parsed object itself.
    if (!fParsedObj || !aUsed || aUsed == fParsedObj) return;
    // A view that names a column also gets the domains of all the table's columns; system domains
    // (RDB$) and fields without a domain add nothing.
    LinkObjects(fParsedObj, aUsed, aColumn);
    // A view that uses a column of a table depends on the domains of that table's columns.
    if (auto* tbl = dynamic_cast<TTblData*>(aUsed); tbl && !aColumn.empty() && Objs && dynamic_cast<TViwData*>(fParsedObj))
        for (const auto& item : tbl->Flds)
            if (item.Obj && !item.Obj->DomainName.empty() && item.Obj->DomainName.rfind("RDB$", 0) != 0)
                LinkObjects(fParsedObj, Objs->GetDomain(item.Obj->DomainName));
}

void TIbExParser::Link_Depend() {
    // A domain's check is kept as text by the script parser: it is read now, over every object
    // the script filed.
    if (Objs && Objs->Dmn.Count() > 0) {
        // The checks are read after the script, so they can use objects filed later in it; the
        // terminator is saved because ParseObjBody sets "^".
        const std::string term = TermStr();
        // Only domains that have a check are parsed; ParseObjBody then reads their default as
        // well.
        for (TDbObj* obj : Objs->Dmn)
            if (!static_cast<TDmnData*>(obj)->Data()->CheckDef.empty()) ParseObjBody(obj);
        SetTerm(term);
    }
    TIbParser::Link_Depend();
}

void TIbExParser::LinkByName(const std::string& aName, std::initializer_list<TDbObject> aKinds) {
    Link(FindByName(aName, aKinds));
}

void TIbExParser::AddParamNames(const TPrcData& aPrc) {
    // Input parameters and return values both become locals.
    for (const TFldList* list : {&aPrc.Params, &aPrc.Returns})
        for (const auto& item : *list) LocalVariables.push_back(item.Name);
}

void TIbExParser::LinkRoutine(const std::string& aPackage, const std::string& aName, bool aProcedure) {
    // A package-qualified call links only the package.
    if (!aPackage.empty()) return Link(FindByName(aPackage, {dboPackage}));
    // A sub-routine of the body is called before a stored routine of the same name.
    if (std::find(fSubRoutines.begin(), fSubRoutines.end(), aName) != fSubRoutines.end()) return;
    if (TDbObj* routine = FindByName(aName, {dboProcedure})) {
        auto* prc = static_cast<TPrcData*>(routine);
        // The routine is linked only when its kind matches the call; a function call (aProcedure
        // false) links a found routine whose Func is true.
        if (prc->Func != aProcedure) return Link(prc);
    }
    // A function call with no matching routine is then looked up among dboFunction objects.
    if (!aProcedure) Link(FindByName(aName, {dboFunction}));
}

namespace {
// True only for a table, view or procedure that has the column, where a procedure's columns are
// its return values; any other object or null gives false.
bool HasColumn(TDbObj* aObj, const std::string& aColumn) {
    if (auto* tbl = dynamic_cast<TTblData*>(aObj)) return tbl->Flds.Find(aColumn) != nullptr;
    if (auto* viw = dynamic_cast<TViwData*>(aObj)) return viw->Flds.Find(aColumn) != nullptr;
    if (auto* prc = dynamic_cast<TPrcData*>(aObj)) return prc->Returns.Find(aColumn) != nullptr;
    return false;
}
}  // namespace

void TIbExParser::LinkColumnRef(const std::string& aQualifier, const std::string& aColumn) {
    if (AnyFirstPass()) return;  // the table references of some query are not all known yet
    if (!aQualifier.empty()) {
        // Scopes are searched innermost first; a table matches by its alias, or by its name when
        // it has no alias.
        for (auto s = fScopes.rbegin(); s != fScopes.rend(); ++s)
            for (const TScopeTable& t : (*s)->Tables)
                if (t.Alias == aQualifier || (t.Alias.empty() && t.Name == aQualifier)) {
                    // "*" or an empty column links the table itself; a column the table lacks
                    // links nothing, but the search still ends.
                    if (aColumn == "*" || aColumn.empty())
                        Link(t.Obj);
                    else if (HasColumn(t.Obj, aColumn))
                        Link(t.Obj, aColumn);
                    return;
                }
        // An alias may also be written where the table is named by its own name.
        for (auto s = fScopes.rbegin(); s != fScopes.rend(); ++s)
            for (const TScopeTable& t : (*s)->Tables)
                if (t.Name == aQualifier) {
                    // This is the second search, by name only, for a table that has an alias; an
                    // unknown qualifier links nothing.
                    if (HasColumn(t.Obj, aColumn)) Link(t.Obj, aColumn);
                    return;
                }
        return;
    }
    // An unqualified "*" links the tables of the innermost scope only.
    if (aColumn == "*") {
        if (!fScopes.empty())
            for (const TScopeTable& t : fScopes.back()->Tables) Link(t.Obj);
        return;
    }
    // A column of the query's tables goes before a variable of the same name, as the server
    // resolves them.
    for (auto s = fScopes.rbegin(); s != fScopes.rend(); ++s)
        for (const TScopeTable& t : (*s)->Tables)
            if (HasColumn(t.Obj, aColumn)) return Link(t.Obj, aColumn);
    // Example: a bare X that no table has and no declaration names is linked to generator X, if
    // one exists.
    if (!IsLocal(aColumn)) LinkByName(aColumn, {dboGenerator});
}

TDbObj* TIbExParser::TakeTarget(std::string& aName) {
    // TakeName reads the name; a table is preferred over a view, and aName is set even when
    // nothing is found.
    aName = TakeName();
    TDbObj* target = FindByName(aName, {dboTable, dboView});
    Link(target);
    return target;
}

}  // namespace qor
