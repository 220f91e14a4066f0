/*
 * Holds the behaviour every metadata object shares while a comparison script is generated: names
 * and prefixes, quoting by dialect, body and description texts, and a created flag kept equal with
 * the twin. A dependency is a pair of TDependObj links. One sits in the user's fUseOf and its peer
 * in the used object's fUseIn, each owned by a TDependList that erases by slot and closes gaps on
 * its next read. CreateDependDef first walks fUseOf (DoBeforeCreate) so that needed objects are
 * emitted before this one. DropDependDef first walks fUseIn (DoBeforeDrop) so that dependents are
 * dropped or emptied before it. Acting on a link clears its Active flag, and TCascadeGuard stops
 * re-entry through a cycle of links.
 */
#include "qorDbObj.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorDescriptionDef.h"
#include "qorIBOptions.h"
#include "qorKeywords.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>

namespace qor {

// Each lone CR, lone LF or CR LF pair becomes exactly one CR LF, for example "a\rb\n\r\nc" becomes
// "a\r\nb\r\n\r\nc". The eight extra reserved bytes give room for a few added characters before
// the string reallocates.
std::string qorNormalizeText(std::string_view aValue) {
    std::string text;
    text.reserve(aValue.size() + 8);
    for (std::size_t i = 0; i < aValue.size(); ++i) {
        const char c = aValue[i];
        if (c == '\r') {
            text += "\r\n";
            // Skips the LF of a CR LF pair, so the pair yields one break and not two.
            if (i + 1 < aValue.size() && aValue[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    return qorTrim(text);
}

std::string qorCommentSafe(std::string_view aText) {
    std::string text(aText);
    for (std::size_t pos = text.find("*/"); pos != std::string::npos; pos = text.find("*/", pos + 2))
        text.replace(pos, 2, "* /");
    return text;
}

// ---------------------------------------------------------------------------------------------
// TDependList

const std::string& TDependList::Strings(int aIndex) const { return Items(aIndex)->ObjName(); }

// Moves every non-null link down to the next free slot, keeping the order, and renumbers its fSlot
// so Erase still finds it. For example, [A, null, B] becomes [A, B] with B's fSlot 1. Link
// pointers stay valid; only indices shift.
const TDependList::TItems& TDependList::Compacted() const {
    // Without gaps the list is already compact, so reading it costs nothing.
    if (fGaps == 0) return fItems;
    std::size_t next = 0;
    for (auto& link : fItems) {
        if (!link) continue;
        link->fSlot = next;
        fItems[next++] = std::move(link);
    }
    fItems.resize(next);
    fGaps = 0;
    return fItems;
}

// Positions are counted in the compacted list, so the result matches Items(i). It is -1 when this
// list does not hold aLink.
int TDependList::IndexOf(const TDependObj* aLink) const {
    const TItems& items = Compacted();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == aLink) return static_cast<int>(i);
    return -1;
}

// Linear search; with several links to the same object, only the earliest recorded one is
// returned.
TDependObj* TDependList::FindObj(const TDbObj* aObj) const {
    for (const auto& link : Compacted())
        if (link->Obj == aObj) return link.get();
    return nullptr;
}

// The slot is the index before push_back, so fSlot equals the link's position in the vector. The
// list takes ownership of the link.
TDependObj* TDependList::Append(std::unique_ptr<TDependObj> aLink) {
    aLink->fList = this;
    aLink->fSlot = fItems.size();
    fItems.push_back(std::move(aLink));
    return fItems.back().get();
}

void TDependList::Erase(const TDependObj* aLink) {
    // Nothing happens for a null link, for one held by another list, or for one whose recorded
    // slot no longer holds it. A peer that was already removed can therefore be erased again
    // harmlessly.
    if (!aLink || aLink->fList != this || aLink->fSlot >= fItems.size() || fItems[aLink->fSlot].get() != aLink) return;
    const std::size_t slot = aLink->fSlot;
    // Taken out of its slot before it is destroyed, so that the list is whole meanwhile.
    std::unique_ptr<TDependObj> link = std::move(fItems[slot]);
    // The last slot is popped at once; any other slot is left null and counted in fGaps for
    // Compacted to close. The local unique_ptr destroys the link on return.
    if (slot + 1 == fItems.size())
        fItems.pop_back();
    else
        ++fGaps;
}

// Null slots (gaps) are skipped. Each peer is erased from the other object's list, so that object
// keeps no link pointing back here.
void TDependList::DetachAll() {
    for (const auto& link : fItems)
        if (link && link->fPeer && link->fPeer->fList) link->fPeer->fList->Erase(link->fPeer);
    // Moving the links out first leaves this list empty before any link is destroyed at the end of
    // the function.
    TItems links = std::move(fItems);
    fItems.clear();
    fGaps = 0;
}

// ---------------------------------------------------------------------------------------------
// TDependObj

TDependObj::TDependObj(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboDepend); }

// A field-level reference shows its field, and a Computed link gets a marker. Otherwise the linked
// object's caption is used, or the stored name when Obj is null.
std::string TDependObj::GetCaption() {
    if (!ObjField.empty()) return ObjName() + " (field: " + ObjField + ")";
    if (Computed) return "(+/-) " + ObjName();
    return Obj ? Obj->Caption() : ObjName();
}

// Each end is made in its holder's collection and carries the name and type of the object at the
// other end. Both ends get the same source position. There is no duplicate check, so calling twice
// records a second pair.
void TDependObj::LinkPair(TDbObj* aUser, TDbObj* aUsed, int aPosX, int aPosY) {
    auto makeEnd = [aPosX, aPosY](TDbObj* aHolder, TDbObj* aOther) {
        auto link = std::make_unique<TDependObj>(aHolder->Objs());
        link->SetObjName(aOther->ObjName());
        link->SetObjType(aOther->ObjType());
        link->Obj = aOther;
        link->PosX = aPosX;
        link->PosY = aPosY;
        return link;
    };
    // Append takes ownership; its returned raw pointers are what get cross-linked as peers below.
    TDependObj* usesLink = aUser->fUseOf.Append(makeEnd(aUser, aUsed));
    TDependObj* usedInLink = aUsed->fUseIn.Append(makeEnd(aUsed, aUser));
    usesLink->fPeer = usedInLink;
    usedInLink->fPeer = usesLink;
}

// The peer is erased while aLink is still alive, then aLink itself. After this call aLink is
// destroyed and must not be used.
void TDependObj::UnlinkPair(TDependObj* aLink) {
    if (!aLink || !aLink->fList) return;
    if (TDependObj* peer = aLink->fPeer; peer && peer->fList) peer->fList->Erase(peer);
    aLink->fList->Erase(aLink);
}

// ---------------------------------------------------------------------------------------------
// TDbObj: construction and destruction

TDbObj::TDbObj(TCustomObjs* aObjs) : fObjs(aObjs) {}

// Detaching here removes every peer in other objects and clears the twin's back pointer, so
// nothing keeps pointing at the destroyed object.
TDbObj::~TDbObj() { DetachAll(); }

void TDbObj::DetachLinks() {
    // Every link has its peer in the other object: take the peers out there, so nothing keeps
    // pointing at this object once it is gone.
    fUseOf.DetachAll();
    fUseIn.DetachAll();
}

void TDbObj::DetachAll() {
    DetachLinks();
    // The twin's back pointer is cleared only when it points here; a twin that was paired with
    // another object is left alone.
    if (fRefObj && fRefObj->fRefObj == this) fRefObj->fRefObj = nullptr;
    fRefObj = nullptr;
}

// ---------------------------------------------------------------------------------------------
// State, names and context

bool TDbObj::GetObjCreated() const { return fObjCreated; }

// The twin's field is written directly, not through the virtual setter, so the twin's overrides do
// not run and the call cannot bounce back here.
void TDbObj::SetObjCreated(bool aValue) {
    fObjCreated = aValue;
    if (fRefObj) fRefObj->fObjCreated = aValue;
}

int TDbObj::GetImageIndex() const { return fImageIndex; }

std::string TDbObj::db_prefix() const { return fObjs ? fObjs->db_prefix() : std::string(); }

std::string TDbObj::GetObjKeyDef() {
    const std::string prefix = db_prefix();
    // The prefix's last character stays in the key (prefix AB, name ABXYZ: key BXYZ).
    if (!prefix.empty() && fObjName.starts_with(prefix)) return fObjName.substr(prefix.size() - 1);
    return fObjName;
}

// Strips the whole prefix. With prefix AB, the name ABXYZ gives XYZ, one character shorter than
// the key BXYZ.
std::string TDbObj::ShortObjName() const {
    const std::string prefix = db_prefix();
    if (!prefix.empty() && fObjName.starts_with(prefix)) return fObjName.substr(prefix.size());
    return fObjName;
}

// With prefix AB here and CD in the linked collection, ABXYZ maps to CDXYZ. Without a linked
// collection the result is the bare short name.
std::string TDbObj::RefObjName() const {
    const TCustomObjs* linked = fObjs ? fObjs->LinkedObjs() : nullptr;
    return (linked ? linked->db_prefix() : std::string()) + ShortObjName();
}

std::string TDbObj::ObjFullName() const { return QuoteIdent(fObjName); }

// Falls back from the short name to the system name (an unnamed constraint's), then to the
// definition text.
std::string TDbObj::GetCaption() {
    if (std::string shortName = ShortObjName(); !shortName.empty()) return shortName;
    if (!SysName.empty()) return SysName;
    return Def();
}

void TDbObj::SetBody(std::string_view aValue) { fBody = qorNormalizeText(aValue); }

void TDbObj::SetDescription(std::string_view aValue) { fDescription = qorNormalizeText(aValue); }

TCustomSQLExec* TDbObj::SQLExec() const { return fObjs ? fObjs->SQLExec() : nullptr; }

TDatabaseType TDbObj::DatabaseType() const { return fObjs ? fObjs->GenerationObjs()->DatabaseType() : dbAbstract; }

TIBServerOptions* TDbObj::IBserverOptions() const {
    return fObjs ? &fObjs->GenerationObjs()->IBServerOptions : nullptr;
}

// Yields nothing unless SqlSecurity is set, options exist and the server version is
// st_Firebird_40.
std::string TDbObj::SqlSecurityClause() const {
    const TIBServerOptions* options = IBserverOptions();
    if (SqlSecurity.empty() || !options || options->SQLServerVersion != st_Firebird_40) return {};
    return "SQL SECURITY " + SqlSecurity;
}

TCmpObjSetType TDbObj::CompareObjects() const { return fObjs ? fObjs->CompareObjects : AllCmpObjTypes; }

TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const {
    // IBserverOptions cannot be null here, since DatabaseType returns dbAbstract when there is no
    // collection.
    if (DatabaseType() == dbInterBase) return IBserverOptions()->IBCompareOptions.UpdateDescriptionMode;
    return udDescribe;
}

// Links back to this object itself are ignored. The result is true while some active link leads to
// a user that exists.
bool TDbObj::UseInActive() const {
    return std::any_of(fUseIn.begin(), fUseIn.end(), [this](const auto& link) {
        return link->Active && link->Obj && link->Obj != this && link->Obj->ObjCreated();
    });
}

// True while an object this one needs is still missing, that is, while this object cannot yet be
// created.
bool TDbObj::UseOfActive() const {
    return std::any_of(fUseOf.begin(), fUseOf.end(), [this](const auto& link) {
        return link->Active && link->Obj && link->Obj != this && !link->Obj->ObjCreated();
    });
}

void TDbObj::SetLinksActive(TDependList& aList, bool aActive) {
    for (const auto& link : aList) link->Active = aActive;
}

// ---------------------------------------------------------------------------------------------
// Texts

std::string TDbObj::Def() { return {}; }

std::string TDbObj::CompareDef() { return Def(); }

// Text read from the source is preferred over the generated definition.
std::string TDbObj::SourceDef() { return fSourceDefinition.empty() ? Def() : fSourceDefinition; }

std::string TDbObj::AlterDef() { return "/* Alter <...> */"; }

std::string TDbObj::GenComment(std::string_view aComment) const { return "/* " + qorCommentSafe(aComment) + " */"; }

std::string TDbObj::QuoteIdent(std::string_view aIdent) const {
    const TIBServerOptions* options = IBserverOptions();
    // Without a collection there are no options, and the identifier is returned as given,
    // unquoted.
    if (!options) return std::string(aIdent);
    return QuoteIdentByDialect(aIdent, DatabaseType(), options->SQLServerVersion, options->SQLDialect);
}

std::string TDbObj::CreateDef() {
    // The schema is set on the executor even for an excluded object, which then yields empty text.
    if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(fSchema);
    return CompExclude ? std::string() : Def();
}

// Every result starts with the comment line; kinds not listed in the switch get only that comment.
std::string TDbObj::DropDef() {
    std::string text = GenComment("Drop: " + fObjName + " (" + ClassName() + ")") + "\r\n";
    const std::string name = QuoteIdent(fObjName);
    switch (fObjType) {
        case dboFunction: return text + "DROP EXTERNAL FUNCTION " + name;
        case dboException: return text + "DROP EXCEPTION " + name;
        case dboIndex: return text + "DROP INDEX " + name;
        case dboDomain: return text + "DROP DOMAIN " + name;
        case dboField: {
            const auto* fld = dynamic_cast<const TFldData*>(this);
            // A column is dropped through its owner table; without field data the table name is
            // empty.
            return text + "ALTER TABLE " + QuoteIdent(fld ? fld->OwnName : std::string()) + " DROP " + name;
        }
        case dboCollation: return text + "DROP COLLATION " + name;
        case dboRule: return text + "DROP RULE " + name;
        case dboDefault: return text + "DROP DEFAULT " + name;
        default: return text;
    }
}

// Descriptions are generated only for the InterBase-family dialect, for objects not excluded, and
// when coDescription is compared.
std::string TDbObj::DescriptionDef() {
    if (CompExclude || !CompareObjects().Contains(coDescription)) return {};
    if (DatabaseType() != dbInterBase) return {};
    return IBDescriptionDef(*this);
}

TStatement* TDbObj::AddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                 TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName) {
    TCustomSQLExec* exec = SQLExec();
    // Returns null when the collection has no executor, so no statement is recorded.
    return exec ? exec->Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, {}) : nullptr;
}

void TDbObj::AddDescriptionOf(TDbObj* aObj) { AddDescription(SQLExec(), aObj); }

std::string TDbObj::UnquotedDef() {
    TIBServerOptions* options = IBserverOptions();
    if (!options) return Def();
    // The options are shared by the whole generating collection, so the saved dialect has to be
    // put back before returning.
    const int saved = options->SQLDialect;
    options->SQLDialect = 1;
    std::string text = Def();
    options->SQLDialect = saved;
    return text;
}

// ---------------------------------------------------------------------------------------------
// The cascade. Each link is acted on once: acting on it makes it inactive.

namespace {

bool IsComputedColumn(const TDbObj* aObj) {
    const auto* fld = dynamic_cast<const TFldData*>(aObj);
    return fld && fld->Computed();
}

bool IsTableColumn(const TDbObj* aObj) {
    const auto* fld = dynamic_cast<const TFldData*>(aObj);
    return fld && dynamic_cast<const TTblData*>(fld->OwnObj);
}

bool IsColumnOf(const TDbObj* aObj, const TTblData* aTable) {
    const auto* fld = dynamic_cast<const TFldData*>(aObj);
    // Matches a column by its owner pointer, or by owner name when the column has no owner object.
    return fld && (fld->OwnObj == aTable || (!fld->OwnObj && fld->OwnName == aTable->ObjName()));
}

}  // namespace

void TDbObj::CreateDependDef() {
    if (CompExclude) return;  // outside what is compared: context, never changed
    const TCascadeGuard guard(fInCreateCascade);
    if (!guard.Entered()) return;  // reached again through a dependency cycle
    // Needed objects are created first. ObjCreated can turn true meanwhile, and then no statement
    // is emitted below.
    DoBeforeCreate();
    if (!ObjCreated()) {
        if (dynamic_cast<TPrcData*>(this)) {
            // Procedures and triggers are marked created only at the end of this block, after
            // their descriptions.
            AddStatement(CreateDef(), stProcedure, fObjName, dboProcedure, odbCreate);
        } else if (auto* trg = dynamic_cast<TTrgData*>(this)) {
            AddStatement(CreateDef(), stTrigger, fObjName, dboTrigger, odbCreate);
            trg->CreateBody = fBody;
            // Switches off the links of the objects that use the trigger, so no later cascade acts
            // on them.
            SetLinksActive(fUseIn, false);
        } else {
            const auto* fld = fObjType == dboField ? dynamic_cast<const TFldData*>(this) : nullptr;
            // A column passes its owner table's name as the statement's owner.
            AddStatement(CreateDef(), stStatement, ObjFullName(), fObjType, odbCreate, fld ? fld->OwnName : "");
            SetObjCreated(true);
        }
        if (CompareObjects().Contains(coDescription)) {
            if (dynamic_cast<TFldData*>(this)) {
                if (!fDescription.empty()) AddDescriptionOf(this);
            } else if (auto* prc = dynamic_cast<TPrcData*>(this)) {
                if (!fDescription.empty()) AddDescriptionOf(this);
                // Each parameter and return value with a description gets its own description
                // statement.
                for (const TFldList* params : {&prc->Params, &prc->Returns})
                    for (const auto& param : *params)
                        if (param.Obj && !param.Obj->Description().empty()) AddDescriptionOf(param.Obj.get());
            }
        }
        SetObjCreated(true);
    }
    DoAfterCreate();
}

void TDbObj::DoBeforeCreate() {
    auto* self_fld = dynamic_cast<TFldData*>(this);
    if (self_fld) {
        // A column does not wait for its own table.
        for (const auto& link : fUseOf)
            if (link->ObjName() == self_fld->OwnName) link->Active = false;
    }
    // Count is read on every round, because the recursive calls below run while this list is being
    // walked.
    for (int i = 0; i < fUseOf.Count(); ++i) {
        TDependObj* link = fUseOf.Items(i);
        if (!link->Active || !link->Obj) continue;
        TDbObj* used = link->Obj;

        // Any used table is handled first and its link switched off, whatever kind the user is.
        if (auto* tbl = dynamic_cast<TTblData*>(used)) {
            if (self_fld && self_fld->Computed()) {
                // A computed column needs its table, but not the table's other computed columns,
                // unless it uses one of them itself.
                const bool saved = tbl->SkipComputedDef();
                // SkipComputedDef is turned back off only when this column uses another computed
                // column of the same table. The saved value is restored so that an outer cascade's
                // setting survives.
                tbl->SetSkipComputedDef(true);
                for (const auto& other : fUseOf)
                    if (IsComputedColumn(other->Obj) && IsColumnOf(other->Obj, tbl)) tbl->SetSkipComputedDef(false);
                tbl->CreateDependDef();
                tbl->SetSkipComputedDef(saved);
            } else if (!dynamic_cast<TTblData*>(this)) {
                tbl->CreateDependDef();
            } else if (tbl->ObjName() != fObjName) {
                tbl->CreateDependDef();
            }
            link->Active = false;
        }
        // Links just handled, and objects that already exist, need nothing further.
        if (!link->Active || used->ObjCreated()) continue;

        if (dynamic_cast<TIdxData*>(used) || dynamic_cast<TCtrData*>(used)) {
            // An index that a query's PLAN names exists before the query.
            used->CreateDependDef();
            link->Active = false;
            continue;
        }
        if (IsTableColumn(used)) {
            used->CreateDependDef();
            link->Active = false;
            continue;
        }
        // A trigger on a view creates the view first. The link stays active if the view still does
        // not exist, so the later branches see it.
        if (dynamic_cast<TTrgData*>(this) && dynamic_cast<TViwData*>(used)) {
            used->CreateDependDef();  // the link stays active
            if (used->ObjCreated()) continue;
        }
        // A table's own columns come with the table, so no column statement is needed.
        if (auto* fld = dynamic_cast<TFldData*>(used); fld && dynamic_cast<TTblData*>(this) && fld->OwnName == fObjName) {
            link->Active = false;
            continue;
        }
        if (auto* prc = dynamic_cast<TPrcData*>(used)) {
            TCustomObjs* target = fObjs ? fObjs->ObjsTarget() : nullptr;
            // When the target already has the procedure, the link is left active and nothing is
            // emitted.
            if (!target || !target->Prc.Contains(prc->ObjName())) {
                // A procedure the target lacks is created empty now and gets its body later.
                if (DatabaseType() == dbInterBase)
                    AddStatement(prc->EmptyDef(), stProcedure, prc->ObjName(), dboProcedure, odbEmptyCreate);
                prc->SetRestoreBody(true);
                prc->SetObjCreated(true);
                link->Active = false;
            }
            continue;
        }
        if (dynamic_cast<TViwData*>(used)) {
            // A view's link to its own name does not recreate it.
            if (!(dynamic_cast<TViwData*>(this) && used->ObjName() == fObjName)) used->CreateDependDef();
            link->Active = false;
        }
    }
}

void TDbObj::DoAfterCreate() { SetObjCreated(true); }

void TDbObj::DropDependDef() {
    // Only existing, non-excluded objects are dropped.
    if (!ObjCreated() || CompExclude) return;
    const TCascadeGuard guard(fInDropCascade);
    if (!guard.Entered()) return;  // reached again through a dependency cycle
    if (fObjType == dboTable || fObjType == dboGenerator) {
        // A table or generator that the master also has is never dropped by a cascade.
        TCustomObjs* master = fObjs ? fObjs->ObjsMaster() : nullptr;
        if (master && (master->Tbl.Contains(fObjName) || master->Gnr.Contains(fObjName))) return;
    }
    DoBeforeDrop();
    // Checked again, since the dependents' cascade can already have cleared the flag.
    if (ObjCreated()) {
        const TFldList* columns = nullptr;
        if (auto* tbl = dynamic_cast<TTblData*>(this)) columns = &tbl->Flds;
        if (auto* viw = dynamic_cast<TViwData*>(this)) columns = &viw->Flds;
        // The columns of a table or view are marked gone with it, so that a later create makes
        // them again.
        if (columns)
            for (const auto& column : *columns)
                if (column.Obj) column.Obj->SetObjCreated(false);
        std::string name = fObjName;
        // An unnamed constraint is identified by its system name.
        if (dynamic_cast<TCtrData*>(this) && name.empty()) name = SysName;
        const auto* fld = dynamic_cast<const TFldData*>(this);
        AddStatement(DropDef(), stStatement, name, fObjType, odbDrop, fld ? fld->OwnName : "");
        SetObjCreated(false);
    }
    DoAfterDrop();
}

void TDbObj::DoBeforeDrop() {
    const auto* self_fld = dynamic_cast<const TFldData*>(this);
    const bool selfIsView = dynamic_cast<TViwData*>(this) != nullptr;
    for (int i = 0; i < fUseIn.Count(); ++i) {
        TDependObj* link = fUseIn.Items(i);
        TDbObj* user = link->Obj;
        if (!user || user->CompExclude) continue;
        // A column's link from its own table is switched off, so the table is not dropped for it.
        if (self_fld && link->ObjName() == self_fld->OwnName) link->Active = false;
        // An existing view that uses this object goes, whatever became of its link before.
        if (dynamic_cast<TViwData*>(user) && user->ObjCreated())
            link->Active = true;
        else if (!user->ObjCreated())
            link->Active = false;
        if (!link->Active) continue;

        if (auto* prc = dynamic_cast<TPrcData*>(user)) {
            // The procedure is kept: its body is emptied, never the procedure dropped.
            if (!prc->HasEmptyBody()) prc->AssignEmptyBody(true);
            link->Active = false;
        } else if (selfIsView && IsComputedColumn(user)) {
            // A computed column that reads this view is dropped.
            user->DropDependDef();
            link->Active = false;
        } else if (dynamic_cast<TViwData*>(user)) {
            user->DropDependDef();
            // A view whose own drop is under way further up (a cycle of views) drops itself.
            if (!user->fInDropCascade) user->SetObjCreated(false);
            link->Active = false;
        } else if (auto* trg = dynamic_cast<TTrgData*>(user)) {
            // The trigger is kept with an empty body; its master twin is marked for the restore.
            if (!trg->HasEmptyBody()) trg->AssignEmptyBody(odbEmpty);
            link->Active = false;
        } else if (dynamic_cast<TGntData*>(user)) {
            // A grant is only marked gone; no statement is emitted for it here.
            user->SetObjCreated(false);
            link->Active = false;
        } else if (auto* dmn = dynamic_cast<TDmnData*>(user); dmn && !dynamic_cast<TDmnData*>(this)) {
            // A domain's CHECK reads this object: the check goes, the domain stays.
            dmn->DropCheck();
            link->Active = false;
        } else if (dynamic_cast<TPkgData*>(user)) {
            // A package's header or body uses this object: the package goes with what uses it,
            // and the package step creates the master's again. One that has the master's text
            // already uses what that text uses, not this.
            if (user->CurrentDefinition().empty() || user->CurrentDefinition() == user->Def()) user->DropDependDef();
            link->Active = false;
        }
    }
    if (auto* prc = dynamic_cast<TPrcData*>(this)) {
        // A procedure being dropped first empties its own body and switches off its fUseOf links.
        // The remaining existing users that are not columns are then dropped.
        if (!prc->HasEmptyBody()) {
            AssignBodyText(prc->EmptyBody());
            SetLinksActive(fUseOf, false);
        }
        for (int i = 0; i < fUseIn.Count(); ++i) {
            TDependObj* link = fUseIn.Items(i);
            if (link->Active && link->Obj && link->Obj->ObjCreated() && !dynamic_cast<TFldData*>(link->Obj)) {
                link->Obj->DropDependDef();
                link->Active = false;
            }
        }
    }
}

// Marks the object, and through SetObjCreated its twin, as no longer existing.
void TDbObj::DoAfterDrop() { SetObjCreated(false); }

}  // namespace qor
