/*
 * Turns a trigger's catalogue type number and body into CREATE, ALTER and DROP texts, and runs the
 * trigger's part of the drop cascade. The type number is read three ways. Bits 13 and 14 give the
 * kind. A DDL trigger keeps one bit per statement kind, with bit 0 for AFTER. A table trigger
 * packs its events in two-bit groups of Typ + 1. TriggerHeader builds everything before the body,
 * and Def, SourceDef and EmptyDef append a body to it. AssignEmptyBody and DoBeforeDrop keep
 * dependent triggers with an empty body and flag the master twin so the full body is written back
 * later.
 */
#include "qorComp_Trg.h"

#include "qorComp_Gnt.h"
#include "qorObjs.h"
#include "qorUtils.h"

#include <array>

namespace qor {

namespace {

// The type number's kind: bits 13 and 14.
constexpr int kTypeShift = 13;
constexpr std::int64_t kKindDatabase = 1;
constexpr std::int64_t kKindDDL = 2;

// Only two bits are kept. For example, (16395 >> 13) & 3 is 2, a DDL trigger.
std::int64_t TypeKind(std::int64_t aTyp) { return (aTyp >> kTypeShift) & 3; }

// The statements a DDL trigger fires for, by bit number; bits 13 to 15 hold the kind.
constexpr std::array<std::pair<int, const char*>, 44> kDDLEvents{{
    {1, "CREATE TABLE"},       {2, "ALTER TABLE"},       {3, "DROP TABLE"},
    {4, "CREATE PROCEDURE"},   {5, "ALTER PROCEDURE"},   {6, "DROP PROCEDURE"},
    {7, "CREATE FUNCTION"},    {8, "ALTER FUNCTION"},    {9, "DROP FUNCTION"},
    {10, "CREATE TRIGGER"},    {11, "ALTER TRIGGER"},    {12, "DROP TRIGGER"},
    {16, "CREATE EXCEPTION"},  {17, "ALTER EXCEPTION"},  {18, "DROP EXCEPTION"},
    {19, "CREATE VIEW"},       {20, "ALTER VIEW"},       {21, "DROP VIEW"},
    {22, "CREATE DOMAIN"},     {23, "ALTER DOMAIN"},     {24, "DROP DOMAIN"},
    {25, "CREATE ROLE"},       {26, "ALTER ROLE"},       {27, "DROP ROLE"},
    {28, "CREATE INDEX"},      {29, "ALTER INDEX"},      {30, "DROP INDEX"},
    {31, "CREATE SEQUENCE"},   {32, "ALTER SEQUENCE"},   {33, "DROP SEQUENCE"},
    {34, "CREATE USER"},       {35, "ALTER USER"},       {36, "DROP USER"},
    {37, "CREATE COLLATION"},  {38, "DROP COLLATION"},   {39, "ALTER CHARACTER SET"},
    {40, "CREATE PACKAGE"},    {41, "ALTER PACKAGE"},    {42, "DROP PACKAGE"},
    {43, "CREATE PACKAGE BODY"}, {44, "DROP PACKAGE BODY"}, {45, "CREATE MAPPING"},
    {46, "ALTER MAPPING"},     {47, "DROP MAPPING"},
}};

// Every statement bit of a DDL trigger set: ANY DDL STATEMENT.
constexpr std::int64_t kAnyDDLStatement = INT64_MAX & ~(std::int64_t{3} << kTypeShift) & ~std::int64_t{1};

// Bit 0 chooses AFTER or BEFORE. The kind bits and bit 0 are masked off; a full set prints as ANY
// DDL STATEMENT, and any other set lists the names in table order joined by " OR ". Example:
// DDLTriggerType(true, bits 1 and 3) is 16384 + 2 + 8 + 1 = 16395, which prints "AFTER CREATE
// TABLE OR DROP TABLE".
std::string DDLEventText(std::int64_t aTyp) {
    std::string text = (aTyp & 1) ? "AFTER " : "BEFORE ";
    const std::int64_t events = aTyp & ~(std::int64_t{3} << kTypeShift) & ~std::int64_t{1};
    if (events == kAnyDDLStatement) return text + "ANY DDL STATEMENT";
    bool first = true;
    for (const auto& [bit, words] : kDDLEvents) {
        if (!(events & (std::int64_t{1} << bit))) continue;
        text += first ? "" : " OR ";
        text += words;
        first = false;
    }
    return text;
}

// Only these five numbers of kind 1 (8192 is 1 << 13) have a name; any other number gives an empty
// string.
std::string DatabaseEventName(std::int64_t aTyp) {
    switch (aTyp) {
        case 8192: return "CONNECT";
        case 8193: return "DISCONNECT";
        case 8194: return "TRANSACTION START";
        case 8195: return "TRANSACTION COMMIT";
        case 8196: return "TRANSACTION ROLLBACK";
        default: return {};
    }
}

}  // namespace

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboTrigger); }

bool TTrgData::IsDDLTrigger() const { return TypeKind(Typ) == kKindDDL; }

// Exact text match against the same table DDLEventText prints from, so the two stay inverse;
// unknown text gives 0.
std::int64_t TTrgData::DDLEventBits(const std::string& aEvent) {
    if (aEvent == "ANY DDL STATEMENT") return kAnyDDLStatement;
    for (const auto& [bit, words] : kDDLEvents)
        if (aEvent == words) return std::int64_t{1} << bit;
    return 0;
}

std::int64_t TTrgData::DDLTriggerType(bool aAfter, std::int64_t aBits) {
    return (kKindDDL << kTypeShift) | aBits | (aAfter ? 1 : 0);
}

bool TTrgData::IsDatabaseLevel() const {
    // An owner named "DATABASE" is enough, whatever the type number says.
    return fOwnName == "DATABASE" || TypeKind(Typ) == kKindDatabase || TypeKind(Typ) == kKindDDL;
}

std::string TTrgData::TriggerEventText() const {
    if (IsDDLTrigger()) return DDLEventText(Typ);
    // The catalogue's EventType text wins over the name derived from the number; only this branch
    // ends with CR LF.
    if (IsDatabaseLevel()) return "ON " + (EventType.empty() ? DatabaseEventName(Typ) : EventType) + "\r\n";
    // Events are two-bit groups of Typ + 1 at bits 1, 3 and 5: 1 insert, 2 update, 3 delete.
    static const char* const kEvents[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    // Odd types are BEFORE. Example: Typ 17 gives 18, whose groups at bits 1, 3 and 5 are 1, 2 and
    // 0, so the text is "BEFORE INSERT OR UPDATE"; Typ 2 gives "AFTER INSERT".
    std::string text = (Typ % 2 != 0) ? "BEFORE " : "AFTER ";
    bool first = true;
    for (int shift : {1, 3, 5}) {
        const char* event = kEvents[((Typ + 1) >> shift) & 3];
        if (!event) continue;
        text += first ? "" : " OR ";
        text += event;
        first = false;
    }
    return text;
}

std::string TTrgData::TriggerHeader() const {
    std::string text = "CREATE TRIGGER " + ObjFullName();
    if (!IsDatabaseLevel()) text += " FOR " + QuoteIdent(fOwnName);
    text += "\r\n";
    text += Active ? "ACTIVE " : "INACTIVE ";
    text += TriggerEventText();
    text += " POSITION " + std::to_string(Position) + " \r\n";
    // ALTER TRIGGER keeps it; a trigger whose SQL SECURITY changes is created again.
    if (const std::string security = SqlSecurityClause(); !security.empty()) text += security + "\r\n";
    return text;
}

// A Firebird trigger source begins with AS.
std::string TTrgData::Def() { return TriggerHeader() + Body(); }

std::string TTrgData::SourceDef() {
    // The body is cached on the first call, so later calls keep that text even after the body is
    // emptied or replaced.
    if (SourceBody.empty()) SourceBody = Body();
    return TriggerHeader() + SourceBody;
}

std::string TTrgData::DropDef() { return "DROP TRIGGER " + ObjFullName(); }

std::string TTrgData::AlterDef() { return "ALTER TRIGGER " + ObjFullName() + "\r\n" + Body(); }

std::string TTrgData::EmptyBody() const { return " AS Declare variable I integer;\r\nBEGIN I = 0; END"; }

bool TTrgData::HasEmptyBody() const { return qorTrim(Body()) == qorTrim(EmptyBody()); }

// The real body is swapped out only around the Def call and put back, so the trigger is unchanged
// afterwards.
std::string TTrgData::EmptyDef() {
    std::string body = Body();
    AssignBodyText(EmptyBody());
    std::string def = Def();
    AssignBodyText(std::move(body));
    return def;
}

void TTrgData::AssignEmptyBody(TDbOperation aOperation) {
    // A trigger not created yet, or already emptied, needs no ALTER and no restore flag.
    if (!ObjCreated() || Body() == EmptyBody()) return;
    AssignBodyText(EmptyBody());
    SetLinksActive(UseOf(), false);  // the empty body uses nothing
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (auto* masterTrg = dynamic_cast<TTrgData*>(master->Trg.Find(ObjName()))) masterTrg->SetRestoreBody(true);
    if (ObjCreated()) AddStatement(AlterDef(), stTrigger, ObjName(), dboTrigger, aOperation);
}

void TTrgData::Assign(const TTrgData& aSource) {
    SetObjType(aSource.ObjType());
    SetObjName(aSource.ObjName());
    // SetOwnName looks the owner up again in this trigger's own collection, so OwnObj points into
    // this collection rather than the source's.
    SetOwnName(aSource.OwnName());
    SourceBody = aSource.SourceBody;
    Typ = aSource.Typ;
    AssignBodyText(aSource.Body());
    Active = aSource.Active;
    BefAft = aSource.BefAft;
    InsUpdDel = aSource.InsUpdDel;
    Position = aSource.Position;
    SqlSecurity = aSource.SqlSecurity;
    SetDescription(aSource.Description());
}

void TTrgData::DoBeforeDrop() {
    // The other triggers that reach the owning view keep an empty body while this one goes.
    TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
    // The owner is searched only among the target's views; for a table owner nothing is found and
    // only the base cascade runs.
    if (TDbObj* view = target ? target->Viw.Find(fOwnName) : nullptr) {
        for (int i = 0; i < view->UseIn().Count(); ++i) {
            TDependObj* link = view->UseIn().Items(i);
            auto* other = dynamic_cast<TTrgData*>(link->Obj);
            // Inactive links, non-triggers, this trigger, uncreated triggers and already-empty
            // ones are skipped, so each other trigger is emptied at most once and its link is
            // switched off.
            if (!link->Active || !other || other == this || !other->ObjCreated() || other->HasEmptyBody()) continue;
            other->AssignEmptyBody();
            link->Active = false;
        }
    }
    TDbObj::DoBeforeDrop();
}

void TTrgData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    ForgetGrantsOf(Objs(), ObjName(), dboTrigger);
}

void TTrgData::SetOwnName(const std::string& aName) {
    // The lookup runs only when the name changes or no owner is cached. Tables are searched before
    // views, and an unknown name leaves OwnObj null while the name is still stored.
    if (aName != fOwnName || !fOwnObj) {
        fOwnObj = nullptr;
        if (TCustomObjs* objs = Objs()) {
            fOwnObj = objs->Tbl.Find(aName);
            if (!fOwnObj) fOwnObj = objs->Viw.Find(aName);
        }
    }
    fOwnName = aName;
}

void TTrgData::SetRestoreBody(bool aValue) {
    fRestoreBody = aValue;
    // The twin gets the same value only when it is a trigger.
    if (auto* twin = dynamic_cast<TTrgData*>(RefObj())) twin->fRestoreBody = aValue;
}

}  // namespace qor
