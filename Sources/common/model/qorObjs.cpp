/*
 * Keeps the metadata of one database in per-kind sorted lists and writes it out as a DDL script.
 * AddObj filters each object through the extractor and the OnAccept_Obj handler, then uses ListOf
 * to pick its list by class. AddGrant merges equal grants through a side index, which is valid
 * only while the Gnt list's generation matches. TObjs layers typed lookups on these lists, and its
 * ExtractMetadata writes the kinds in dependency order into MetaData. That text can also go to one
 * file per object, and ExtractTable writes a single table with its dependants into a caller's
 * vector.
 */
#include "qorObjs.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_OtherKinds.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorDBStructure.h"
#include "qorEncoding.h"
#include "qorSQLExec.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <algorithm>
#include <fstream>

namespace qor {

namespace {

// Grants that AddGrant may merge share object, grantee, option and grantor, and the kinds of
// object and grantee: a user and a procedure of one name, a sequence and an exception of one
// name, each keep grants of their own.
std::string GrantMergeKey(const TGntData& aGrant) {
    // The '\0' separators stop neighbouring fields from running together. Without them, object
    // "AB" with user "C" and object "A" with user "BC" would both yield "ABC" and would wrongly
    // merge.
    return aGrant.GntObjName + '\0' + aGrant.User + '\0' + std::to_string(aGrant.Option) + '\0' + aGrant.Grantor + '\0' +
           std::to_string(static_cast<int>(aGrant.GntObjType)) + '\0' + std::to_string(static_cast<int>(aGrant.GntUserType));
}

}  // namespace

TCustomObjs::TCustomObjs() {
    // No password is built in: a host that needs one sets it.
    ConnectionOptions.UserName = "SYSDBA";
}

// The object lists are cleared first. Then every collection linked to this one is unhooked. Last,
// this collection leaves the back-list of the one it links to, so no collection is left with a
// pointer to this one.
TCustomObjs::~TCustomObjs() {
    TermString.clear();
    ConnectionOptions.UserName.clear();
    ConnectionOptions.Password.clear();
    TCustomObjs::Clear();
    // The field is set directly rather than through SetLinkedObjs. SetLinkedObjs would erase from
    // this very fLinkedBy while the loop walks it.
    for (TCustomObjs* other : fLinkedBy) other->fLinkedObjs = nullptr;
    SetLinkedObjs(nullptr);
}

// fLinkedBy of the target is kept in step with fLinkedObjs, so a destructor can reach every
// collection that points at it. The early return stops a repeated call from pushing this
// collection twice.
void TCustomObjs::SetLinkedObjs(TCustomObjs* aObjs) {
    if (aObjs == fLinkedObjs) return;
    if (fLinkedObjs) std::erase(fLinkedObjs->fLinkedBy, this);
    fLinkedObjs = aObjs;
    if (fLinkedObjs) fLinkedObjs->fLinkedBy.push_back(this);
}

// Lists each of the 28 declared per-kind lists once, the never-filled constraint lists included. A
// new list must be added here, or Clear and SetDatabaseType will skip it.
std::vector<TObjList*> TCustomObjs::AllLists() {
    return {&Udf, &Trg, &Prc, &Tbl, &Exc, &Ctr, &Idx, &Dmn, &Viw, &Rol, &Gnt, &Gnr, &Rul, &Def, &Pkg,
            &Pbl, &Sch, &Opr, &Opc, &Cnv, &Evt, &Clt, &Prk, &Frk, &Unq, &Chk, &Ref, &Cdf};
}

// Resets the database properties to the same values the members start with. The database type,
// compare role, links and connection options are left as they are.
void TCustomObjs::Clear() {
    fGrantIndex.clear();  // rebuilt on next use: clearing Gnt below moves its generation on
    for (TObjList* list : AllLists()) list->Clear();
    IBServerOptions.IBDatabaseOptions.Clear();
    TermString = ";";
    ExtractFrom = efUnknown;
    CurrentSchema.clear();
    CurrentSchemaPath.clear();
    DBDescription.clear();
    Linger = 0;
    SqlSecurityDefiner = false;
    PublicationActive = false;
    PublicationAutoEnable = false;
    CharSetCollations.clear();
    Mappings.clear();
    Files.clear();
    FilesRead = false;
    DatabaseOwner.clear();
}

// Only ASA, MS SQL and ASE get case-insensitive lists. Each list is re-sorted at once, so after
// the switch "Abc" and "ABC" stand side by side, and Find returns whichever came first.
void TCustomObjs::SetDatabaseType(TDatabaseType aValue) {
    fDatabaseType = aValue;
    const bool caseSensitive = aValue != dbSybaseASA && aValue != dbMSSQL && aValue != dbSybaseASE;
    for (TObjList* list : AllLists()) list->SetCaseSensitive(caseSensitive);
}

TObjList* TCustomObjs::ListOf(const TDbObj* aObj) {
    // Tested in this order: a class derived from two kinds goes to the first.
    if (dynamic_cast<const TUdfData*>(aObj)) return &Udf;
    // A class reaching none of these tests gets nullptr. Prk, Frk, Unq, Chk, Ref and Cdf are never
    // returned, because constraints of every type go to Ctr.
    if (dynamic_cast<const TDmnData*>(aObj)) return &Dmn;
    if (dynamic_cast<const TTblData*>(aObj)) return &Tbl;
    if (dynamic_cast<const TViwData*>(aObj)) return &Viw;
    if (dynamic_cast<const TPrcData*>(aObj)) return &Prc;
    if (dynamic_cast<const TTrgData*>(aObj)) return &Trg;
    if (dynamic_cast<const TIdxData*>(aObj)) return &Idx;
    if (dynamic_cast<const TGnrData*>(aObj)) return &Gnr;
    if (dynamic_cast<const TCtrData*>(aObj)) return &Ctr;
    if (dynamic_cast<const TExcData*>(aObj)) return &Exc;
    if (dynamic_cast<const TGntData*>(aObj)) return &Gnt;
    if (dynamic_cast<const TDefData*>(aObj)) return &Def;
    if (dynamic_cast<const TRulData*>(aObj)) return &Rul;
    if (dynamic_cast<const TPkgData*>(aObj)) return &Pkg;
    if (dynamic_cast<const TRolData*>(aObj)) return &Rol;
    if (dynamic_cast<const TPblData*>(aObj)) return &Pbl;
    if (dynamic_cast<const TSchData*>(aObj)) return &Sch;
    if (dynamic_cast<const TOprData*>(aObj)) return &Opr;
    if (dynamic_cast<const TOpcData*>(aObj)) return &Opc;
    if (dynamic_cast<const TCnvData*>(aObj)) return &Cnv;
    if (dynamic_cast<const TEvtData*>(aObj)) return &Evt;
    if (dynamic_cast<const TCltData*>(aObj)) return &Clt;
    return nullptr;
}

// The verdict starts as accepted. The extractor's name rule applies only when a structure with an
// extractor is set, and the handler runs with the verdict reached so far.
bool TCustomObjs::AcceptObj(TDbObj* aObj) {
    if (!aObj) return false;
    bool accept = true;
    if (fDBStructure && fDBStructure->Extractor())
        accept = fDBStructure->Extractor()->AcceptObjName(aObj->ObjName(), aObj->ObjType());
    if (OnAccept_Obj) OnAccept_Obj(this, aObj, accept);
    return accept;
}

// The steps run in order: null input, then acceptance, then the InterBase "IBE$" name rule, then
// the class's list. Only a refusal or an unknown class honours FreeNotAdded. A key already filed
// leaves aObj with the caller in every case.
TDbObj* TCustomObjs::AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
    if (!aObj) return nullptr;
    bool accept = AcceptObj(aObj.get());
    // Helper objects an administration tool leaves in databases are not part of the structure.
    if (accept && fDatabaseType == dbInterBase && IBServerOptions.IBCompareOptions.IgnoreIBEObjects &&
        aObj->ObjName().starts_with("IBE$"))
        accept = false;
    if (!accept) {
        if (FreeNotAdded) aObj.reset();
        return nullptr;
    }
    TObjList* list = ListOf(aObj.get());
    if (!list) {
        DoErrorMessage("Unknown DbObject to add (" + aObj->ClassName() + ")");
        if (FreeNotAdded) aObj.reset();
        return nullptr;
    }
    return FileObj(*list, aObj->ObjKeyDef(), aObj);
}

// Freshness is tested before Add, since Add itself advances the generation. If the index was
// current (say both 5), the new grant is appended and the index is recorded at 6. A stale index is
// left alone for SyncGrantIndex to rebuild.
TDbObj* TCustomObjs::FileObj(TObjList& aList, const std::string& aKey, std::unique_ptr<TDbObj>& aObj) {
    const bool indexUpToDate = &aList == &Gnt && fGrantIndexGeneration == Gnt.Generation();
    TDbObj* filed = aList.Add(aKey, aObj);
    if (filed && indexUpToDate) {
        IndexGrant(aKey, static_cast<TGntData*>(filed));
        fGrantIndexGeneration = Gnt.Generation();
    }
    return filed;
}

// FldName is a copy and is cleared once it resolves, so a link to a column carries no field name.
// A table or view field becomes that column. For a table using a constraint or domain, the table
// is linked as a whole and its column is linked too. A procedure drops the field.
void TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string FldName, int aPosX, int aPosY) {
    if (!d1Obj || !d2Obj) return;
    if (!FldName.empty()) {
        // A field reference is made a link to the column itself.
        if (auto* tbl = dynamic_cast<TTblData*>(d2Obj)) {
            if (TFldData* fld = tbl->Flds.Find(FldName)) {
                d2Obj = fld;
                FldName.clear();
            }
        } else if (auto* viw = dynamic_cast<TViwData*>(d2Obj)) {
            if (TFldData* fld = viw->Flds.Find(FldName)) {
                d2Obj = fld;
                FldName.clear();
            }
        } else if (auto* tbl1 = dynamic_cast<TTblData*>(d1Obj);
                   tbl1 && (dynamic_cast<TCtrData*>(d2Obj) || dynamic_cast<TDmnData*>(d2Obj))) {
            // FldName is empty here, so the recursive call skips field resolution. It links the
            // table itself to the constraint or domain, checking for duplicates first.
            LinkDepend(d1Obj, d2Obj, {}, aPosX, aPosY);
            if (TFldData* fld = tbl1->Flds.Find(FldName)) {
                d1Obj = fld;
                FldName.clear();
            }
        } else if (dynamic_cast<TPrcData*>(d2Obj)) {
            FldName.clear();
        }
    }
    // A second call with the same pair and the same field records nothing, so each pair is linked
    // at most once.
    for (const auto& link : d1Obj->UseOf())
        if (link->Obj == d2Obj && link->ObjField == FldName) return;
    // A field that did not resolve to a column records nothing.
    if (FldName.empty()) TDependObj::LinkPair(d1Obj, d2Obj, aPosX, aPosY);
}

void TCustomObjs::RemoveDepend(TDbObj* aObj) {
    if (aObj) aObj->DetachLinks();
}

// Entries are appended, so a bucket is in list order only when it is filled by walking Gnt in key
// order, as SyncGrantIndex does.
void TCustomObjs::IndexGrant(const std::string& aKey, TGntData* aGrant) {
    fGrantIndex[GrantMergeKey(*aGrant)].emplace_back(aKey, aGrant);
}

// Any change to Gnt since the last build, whether a clear, a re-key or an extraction, forces a
// full rebuild. Unchanged, the call costs one comparison. An empty index at generation 0 matches a
// new empty list.
void TCustomObjs::SyncGrantIndex() {
    if (fGrantIndexGeneration == Gnt.Generation()) return;
    fGrantIndex.clear();
    for (auto it = Gnt.begin(); it != Gnt.end(); ++it) IndexGrant(it.Key(), static_cast<TGntData*>(*it));
    fGrantIndexGeneration = Gnt.Generation();
}

// Two filed grants can merge when they share the merge key and either both lack columns, or both
// name columns with the same privilege. Columnless grants add their privileges together. Column
// grants take the union of their columns, so {A,B} plus {B,C} becomes {A,B,C}. A merge changes
// neither the merge key nor the generation, so the index stays valid.
TGntData* TCustomObjs::AddGrant(std::unique_ptr<TGntData>& gntData) {
    if (!gntData) return nullptr;
    SyncGrantIndex();
    TGntData& g = *gntData;
    // Of the filed grants it may merge into, the first in list order takes it.
    const std::pair<std::string, TGntData*>* target = nullptr;
    if (const auto it = fGrantIndex.find(GrantMergeKey(g)); it != fGrantIndex.end()) {
        for (const auto& candidate : it->second) {
            const TGntData& e = *candidate.second;
            const bool bothWithoutColumns = e.Flds.empty() && g.Flds.empty();
            const bool sameColumnGrant = e.Privilege == g.Privilege && !e.Flds.empty() && !g.Flds.empty();
            // FileObj appends new grants at the end of a bucket, so bucket order can differ from
            // list order. KeyBefore picks the candidate that comes first in Gnt.
            if ((bothWithoutColumns || sameColumnGrant) && (!target || Gnt.KeyBefore(candidate.first, target->first)))
                target = &candidate;
        }
    }
    if (target) {
        TGntData& e = *target->second;
        if (e.Flds.empty()) {
            e.Privilege = e.Privilege + g.Privilege;
        } else {
            for (const std::string& fld : g.Flds)
                if (std::find(e.Flds.begin(), e.Flds.end(), fld) == e.Flds.end()) e.Flds.push_back(fld);
        }
        // The merged grant's text may no longer match the key it is filed under. SortGrants
        // re-files it.
        return nullptr;
    }
    // The grant moves into a base-class pointer for FileObj. g still refers to the object, which
    // that pointer keeps alive.
    std::unique_ptr<TDbObj> obj(std::move(gntData));
    TDbObj* filed = FileObj(Gnt, g.ObjKeyDef(), obj);
    // If the grant was filed, obj is empty and gntData becomes null. If the key was already there,
    // the grant returns to gntData untouched.
    gntData.reset(static_cast<TGntData*>(obj.release()));  // back to the caller when not filed
    return static_cast<TGntData*>(filed);
}

// Re-keying advances Gnt's generation, so the next AddGrant rebuilds the grant index.
void TCustomObjs::SortGrants() { Gnt.Rekey([](TDbObj* aObj) { return aObj->ObjKeyDef(); }); }

// Returns this collection's value when it is the target, otherwise the linked one's when that is
// the target, otherwise 0.
int TCustomObjs::ODSMajorVersionOfTarget() const {
    if (fCompareRole == crTargetRole) return IBServerOptions.IBDatabaseOptions.ODSMajorVersion;
    if (fLinkedObjs && fLinkedObjs->fCompareRole == crTargetRole)
        return fLinkedObjs->IBServerOptions.IBDatabaseOptions.ODSMajorVersion;
    return 0;
}

std::string TCustomObjs::db_prefix() const { return fDBStructure ? fDBStructure->db_prefix() : std::string(); }

// Returns empty for any other database type, and when the configured version has no name.
std::string TCustomObjs::DefinedSQLVersion() const {
    if (fDatabaseType != dbInterBase) return {};
    const std::string name = ServerVersionName(dbInterBase, IBServerOptions.SQLServerVersion);
    return name.empty() ? std::string() : "Server Version (user defined): " + name;
}

std::string TCustomObjs::DbConnectStr() const {
    if (fDatabaseType != dbInterBase) return {};
    return IBServerOptions.ConnectDatabaseDef(ConnectionOptions);
}

// Exactly one handler receives the line: the first one set, in this order.
void TCustomObjs::DoLogNextLine(const std::string& aText) {
    if (OnLogNextLine) {
        OnLogNextLine(this, aText);
        return;
    }
    TStructureExtractor* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr;
    if (extractor && extractor->OnLogNextLine) {
        extractor->OnLogNextLine(extractor, aText);
        return;
    }
    if (fSQLExec && fSQLExec->OnLogNextLine) fSQLExec->OnLogNextLine(fSQLExec, aText);
}

void TCustomObjs::DoErrorMessage(const std::string& aText) {
    if (TStructureExtractor* extractor = fDBStructure ? fDBStructure->Extractor() : nullptr)
        extractor->DoErrorMessage(aText);
}

// ---------------------------------------------------------------------------------------------
// TObjs lookups

namespace {
// The static_cast assumes the list holds objects of T, as ListOf files them. It performs no check.
template <typename T>
T* FindAs(const TObjList& aList, std::string_view aKey) {
    return static_cast<T*>(aList.Find(aKey));
}
}  // namespace

TDmnData* TObjs::GetDomain(std::string_view aName) const { return FindAs<TDmnData>(Dmn, aName); }
TTblData* TObjs::GetTable(std::string_view aName) const { return FindAs<TTblData>(Tbl, aName); }
TViwData* TObjs::GetView(std::string_view aName) const { return FindAs<TViwData>(Viw, aName); }
TPrcData* TObjs::GetProcedure(std::string_view aName) const { return FindAs<TPrcData>(Prc, aName); }
TTrgData* TObjs::GetTrigger(std::string_view aName) const { return FindAs<TTrgData>(Trg, aName); }
TGnrData* TObjs::GetGenerator(std::string_view aName) const { return FindAs<TGnrData>(Gnr, aName); }
TExcData* TObjs::GetException(std::string_view aName) const { return FindAs<TExcData>(Exc, aName); }
TIdxData* TObjs::GetIndex(std::string_view aName) const { return FindAs<TIdxData>(Idx, aName); }
TUdfData* TObjs::GetFunction(std::string_view aName) const { return FindAs<TUdfData>(Udf, aName); }
TPkgData* TObjs::GetPackage(std::string_view aName) const { return FindAs<TPkgData>(Pkg, aName); }
TCtrData* TObjs::GetConstraint(std::string_view aName) const { return FindAs<TCtrData>(Ctr, aName); }
TCltData* TObjs::GetCollation(std::string_view aName) const { return FindAs<TCltData>(Clt, aName); }

TFldData* TObjs::GetTableField(std::string_view aTable, std::string_view aField) const {
    const TTblData* tbl = GetTable(aTable);
    return tbl ? tbl->Flds.Find(aField) : nullptr;
}

TFldData* TObjs::GetViewField(std::string_view aView, std::string_view aField) const {
    const TViwData* viw = GetView(aView);
    return viw ? viw->Flds.Find(aField) : nullptr;
}

// A name that is both an input and an output resolves to the input.
TFldData* TObjs::GetProcParam(std::string_view aProc, std::string_view aParam) const {
    const TPrcData* prc = GetProcedure(aProc);
    if (!prc) return nullptr;
    if (TFldData* param = prc->Params.Find(aParam)) return param;
    return prc->Returns.Find(aParam);
}

namespace {
// Roles, logins and users share one list, so the name alone cannot select the right one and each
// entry is checked in turn. The name is compared byte for byte, whatever case rule the list has.
TRolData* FindRole(const TObjList& aRol, std::string_view aName, TUserType aType) {
    for (TDbObj* obj : aRol) {
        auto* rol = static_cast<TRolData*>(obj);
        if (rol->ObjName() == aName && rol->UserType == aType) return rol;
    }
    return nullptr;
}
}  // namespace

TRolData* TObjs::GetRole(std::string_view aName) const { return FindRole(Rol, aName, usrRol); }
TRolData* TObjs::GetLogin(std::string_view aName) const { return FindRole(Rol, aName, usrLgn); }
TRolData* TObjs::GetUser(std::string_view aName) const { return FindRole(Rol, aName, usrUsr); }

// Def is generated once per object and stored as both the source and the current definition, so
// views, procedures and triggers start out matching their source.
void TObjs::SetSourceDefinition() {
    for (TObjList* list : {&Viw, &Prc, &Trg}) {
        for (TDbObj* obj : *list) {
            const std::string def = obj->Def();
            obj->SetSourceDefinition(def);
            obj->SetCurrentDefinition(def);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing the collection as a script

namespace {

// A script is read by people and tools, not only by the server that keeps descriptions in
// system tables: for its length a script describes objects by statements instead (COMMENT ON
// from Firebird 2.0 on, DESCRIBE for the older servers). Firebird 3 and later refuse both
// DESCRIBE and updates of system tables. The switch acts on the options the objects generate
// their descriptions from (the linked collection's while generating for it).
class TScriptDescriptionMode {
public:
    // The mode is switched only while this object lives, and the destructor puts the saved value
    // back. Only udSysTables is replaced: listed Firebird versions get udComment, all others
    // udDescribe. fMode refers into the generating collection's options, not always this one's.
    explicit TScriptDescriptionMode(TCustomObjs& aObjs)
        : fOptions(aObjs.GenerationObjs()->IBServerOptions),
          fMode(fOptions.IBCompareOptions.UpdateDescriptionMode),
          fSaved(fMode) {
        if (fMode != udSysTables) return;
        const TIBSQLServerVersionSet commentVersions{st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30,
                                                     st_Firebird_40};
        fMode = commentVersions.Contains(fOptions.SQLServerVersion) ? udComment : udDescribe;
    }
    ~TScriptDescriptionMode() { fMode = fSaved; }
    TScriptDescriptionMode(const TScriptDescriptionMode&) = delete;
    TScriptDescriptionMode& operator=(const TScriptDescriptionMode&) = delete;

private:
    TIBServerOptions& fOptions;
    TUpdateDescriptionType& fMode;
    TUpdateDescriptionType fSaved;
};

// An object name as part of a file name: characters that separate paths or that file systems
// refuse become "_", so that a name read from a database cannot lead the file elsewhere.
std::string FileNamePart(const std::string& aName) {
    // Control characters below 32 and the listed separators become "_", while bytes of 128 and up
    // are kept. For example, "a/b:c" becomes "a_b_c", and a name of exactly "." or ".." becomes
    // "_" or "__".
    std::string part = aName;
    for (char& c : part) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            c = '_';
    }
    if (part == "." || part == "..") part = std::string(part.size(), '_');
    return part;
}

// Collects a table's fields, or a procedure's inputs and then its outputs, skipping empty entries.
// Any other object yields an empty vector.
const std::vector<TFldData*> ColumnsOf(TDbObj* aObj) {
    std::vector<TFldData*> columns;
    auto collect = [&columns](const TFldList& aList) {
        for (const auto& item : aList)
            if (item.Obj) columns.push_back(item.Obj.get());
    };
    if (auto* tbl = dynamic_cast<TTblData*>(aObj)) collect(tbl->Flds);
    if (auto* prc = dynamic_cast<TPrcData*>(aObj)) {
        collect(prc->Params);
        collect(prc->Returns);
    }
    return columns;
}

}  // namespace

// Describes the object first, then each of its columns. An entry without a description, or whose
// description yields no text, is skipped. Inside a SET TERM block TermString is "\r\n^", so
// descriptions end the same way.
void TObjs::AddDescriptions(TDbObj* aObj) {
    std::vector<TDbObj*> described{aObj};
    for (TFldData* column : ColumnsOf(aObj)) described.push_back(column);
    for (TDbObj* obj : described) {
        if (obj->Description().empty()) continue;
        const std::string def = obj->DescriptionDef();
        if (def.empty()) continue;
        AddEntry(def + TermString);
        AddEntry("");
    }
}

// Files are named folder/kind_name_body.sql, for example "table_CUSTOMERS_body.sql", with the key
// standing in for an empty name. Procedures and triggers also get a _header.sql file with
// EmptyDef. Existing files are overwritten, and empty text writes no file.
void TObjs::SaveObject(TDbObj* aObj, const char* aKindWord) {
    if (MetadataSaveDir.empty()) return;
    const std::string name = FileNamePart(aObj->ObjName().empty() ? aObj->ObjKeyDef() : aObj->ObjName());
    const std::string stem = MetadataSaveDir + "/" + aKindWord + "_" + name + "_";
    auto save = [this](const std::string& aFileName, const std::string& aText) {
        if (aText.empty()) return;
        std::ofstream file(aFileName, std::ios::binary | std::ios::trunc);
        // The text is written as Unicode bytes from qorGetBytes, not in the string's own encoding.
        const std::string bytes = TqorEncoding::qorGetBytes(aText, encUnicode);
        if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // This also catches a file that failed to open. The message goes to the extractor when one
        // exists, and is shown to the user otherwise.
        if (!file) {
            const std::string message = "Cannot write file: " + aFileName;
            if (DBStructure() && DBStructure()->Extractor())
                DoErrorMessage(message);
            else
                ShowMessage(message);
        }
    };
    save(stem + "body.sql", aObj->Def());
    if (auto* prc = dynamic_cast<TPrcData*>(aObj)) save(stem + "header.sql", prc->EmptyDef());
    if (auto* trg = dynamic_cast<TTrgData*>(aObj)) save(stem + "header.sql", trg->EmptyDef());
}

// Each part depends on its own script option. The dialect line appears only for dialect 2 or 3,
// and the version comment only when an ODS major version was read.
void TObjs::ExtractScriptHeader(std::vector<std::string>& aScript) {
    if (DatabaseType() != dbInterBase) return;
    const TIBServerOptions& options = IBServerOptions;
    if (ScriptOptions.DBCharSet && !options.DBCharSetDef().empty())
        aScript.push_back(options.DBCharSetDef() + TermString + "\r\n");
    if (ScriptOptions.SQLDialect && (options.SQLDialect == 2 || options.SQLDialect == 3))
        aScript.push_back("SET SQL DIALECT " + std::to_string(options.SQLDialect) + TermString + "\r\n");
    if (ScriptOptions.Connect && !ConnectionOptions.DatabaseName.empty()) {
        // The script is a file that others read: the password clause holds a placeholder.
        TConnectionOptions shown;
        shown.Assign(ConnectionOptions);
        if (!shown.Password.empty()) shown.Password = std::string(qorPasswordPlaceholder);
        aScript.push_back(options.CreateDatabaseDef(shown) + TermString + "\r\n");
    }
    const TIBDatabaseOptions& db = options.IBDatabaseOptions;
    if (db.ODSMajorVersion != 0)
        aScript.push_back("/* Server Version: " + qorCommentSafe(db.ServerVersion) + ".  ODS Version: " +
                          std::to_string(db.ODSMajorVersion) + "." + std::to_string(db.ODSMinorVersion) + ". */\r\n");
}

// Kinds are written in dependency order: schemas, functions and collations, then domains, tables,
// indices and constraints, then exceptions, generators, views, procedures, triggers, events, roles
// and grants. TermString is forced back to ";" first, so a leftover block terminator cannot leak
// in.
void TObjs::ExtractMetadata() {
    if (DatabaseType() != dbInterBase) return;
    const TScriptDescriptionMode descriptionMode(*this);
    MetaData.clear();
    TermString = ";";
    ExtractScriptHeader(MetaData);
    AddEntry("");

    struct TGroup {
        const char* KindWord;    // for the saved files; nullptr: not saved
        bool UseCreateDef;       // CreateDef instead of Def
        bool EmptyLineAfterEach;
        bool EmptyLineAfterGroup;
        bool TermBlock;          // bodies hold ";": written inside SET TERM ^
    };
    // Inside a block, TermString becomes "\r\n^", so each body ends with "^" on a line of its own.
    // Both the block and the terminator switch are skipped for an empty group.
    auto writeGroup = [this](const TGroup& g, const std::vector<TDbObj*>& aObjects) {
        if (g.TermBlock && !aObjects.empty()) {
            AddEntry("SET TERM ^ ;\r\n");
            TermString = "\r\n^";
        }
        for (TDbObj* obj : aObjects) {
            if (auto* ctr = dynamic_cast<TCtrData*>(obj)) {
                if (!ctr->ObjName().empty()) AddEntry("/* " + qorCommentSafe(ctr->ObjName()) + " */");
                if (!ctr->SysName.empty()) AddEntry("/* " + qorCommentSafe(ctr->SysName) + " */");
            }
            AddEntry((g.UseCreateDef ? obj->CreateDef() : obj->Def()) + TermString);
            if (g.EmptyLineAfterEach) AddEntry("");
            // Constraints are written with their name and system name as comments and get no
            // description statements.
            if (!dynamic_cast<TCtrData*>(obj)) AddDescriptions(obj);
            if (g.KindWord) SaveObject(obj, g.KindWord);
        }
        if (g.TermBlock && !aObjects.empty()) {
            AddEntry("SET TERM ; ^\r\n");
            TermString = ";";
        }
        if (g.EmptyLineAfterGroup) AddEntry("");
    };
    // Takes a snapshot in key order, so writing an object cannot disturb the iteration.
    auto all = [](TObjList& aList) { return aList.As<TDbObj>(); };

    writeGroup({nullptr, false, true, true, false}, all(Sch));
    writeGroup({"udf", false, true, true, false}, all(Udf));
    writeGroup({"collation", true, false, true, false}, all(Clt));
    writeGroup({"domain", false, true, false, false}, all(Dmn));
    writeGroup({"table", false, true, false, false}, all(Tbl));
    writeGroup({"index", false, false, false, false}, all(Idx));
    // Keys before the foreign keys that reference them, checks last.
    std::vector<TDbObj*> constraints;
    // Makes four passes over Ctr, one per type, so keys come before the foreign keys that
    // reference them. A constraint of any other type is left out of the script.
    for (TConstraintType type : {ctPKey, ctUnique, ctFKey, ctCheck})
        for (TDbObj* obj : Ctr)
            if (static_cast<TCtrData*>(obj)->ctType() == type) constraints.push_back(obj);
    writeGroup({"constraint", false, true, false, false}, constraints);
    writeGroup({"exception", false, true, true, false}, all(Exc));
    writeGroup({"generator", false, false, true, false}, all(Gnr));
    writeGroup({"view", false, true, false, false}, all(Viw));
    writeGroup({"procedure", false, true, false, true}, all(Prc));
    writeGroup({"trigger", false, true, true, true}, all(Trg));
    writeGroup({"event", true, false, false, false}, all(Evt));
    writeGroup({"role", true, false, true, false}, all(Rol));
    writeGroup({"grant", true, false, true, false}, all(Gnt));
}

void TObjs::ExtractMetadata(std::vector<std::string>& aScript) {
    // The other overload returns without clearing for non-InterBase collections, so clearing here
    // keeps stale text from being appended.
    MetaData.clear();
    ExtractMetadata();
    aScript.insert(aScript.end(), MetaData.begin(), MetaData.end());
    MetaData.clear();
}

// The table is looked up by the exact name, then by its upper-cased form. The terminator comes
// from qorStatementTerm and not from TermString, and each trigger is wrapped in its own SET TERM
// block.
void TObjs::ExtractTable(std::vector<std::string>& aScript, const std::string& aTableName,
                         TCmpObjSetType aTableObjs, bool aScriptHeader) {
    const TScriptDescriptionMode descriptionMode(*this);
    TTblData* table = GetTable(aTableName);
    if (!table) table = GetTable(qorUpperCase(aTableName));
    if (!table) {
        aScript.push_back("/* Table \"" + qorCommentSafe(aTableName) + "\" not found */");
        return;
    }
    const std::string term = qorStatementTerm(dbInterBase);
    const bool withDescriptions = aTableObjs.Contains(coDescription);
    // Descriptions go through MetaData, which this call leaves as it found it.
    auto descriptionsOf = [this, &aScript, withDescriptions](TDbObj* aObj) {
        if (!withDescriptions) return;
        // MetaData is moved aside, AddDescriptions writes into the emptied vector, and the saved
        // content is then moved back.
        std::vector<std::string> saved = std::move(MetaData);
        MetaData.clear();
        AddDescriptions(aObj);
        aScript.insert(aScript.end(), MetaData.begin(), MetaData.end());
        MetaData = std::move(saved);
    };

    if (aScriptHeader) ExtractScriptHeader(aScript);
    aScript.push_back(table->Def() + term);
    descriptionsOf(table);

    const std::pair<TCmpObjType, TConstraintType> constraintKinds[] = {
        {coPrimaryKey, ctPKey}, {coUnique, ctUnique}, {coForeignKey, ctFKey}, {coCheck, ctCheck}};
    for (const auto& [cmpType, ctType] : constraintKinds) {
        if (!aTableObjs.Contains(cmpType)) continue;
        // A blank line separates each group, but only once a matching object is found, so an empty
        // group adds nothing.
        bool first = true;
        for (TDbObj* obj : Ctr) {
            auto* ctr = static_cast<TCtrData*>(obj);
            if (ctr->ctType() != ctType || ctr->TblName() != aTableName) continue;
            if (first) aScript.push_back("");
            first = false;
            aScript.push_back(ctr->Def() + term);
        }
    }
    if (aTableObjs.Contains(coIndex)) {
        bool first = true;
        for (TDbObj* obj : Idx) {
            auto* idx = static_cast<TIdxData*>(obj);
            if (idx->TblName != aTableName) continue;
            if (first) aScript.push_back("");
            first = false;
            aScript.push_back(idx->Def() + term);
            descriptionsOf(idx);
        }
    }
    if (aTableObjs.Contains(coTrigger)) {
        for (TDbObj* obj : Trg) {
            auto* trg = static_cast<TTrgData*>(obj);
            if (trg->OwnName() != aTableName) continue;
            for (const char* line : {"", "SET TERM ^ ;", ""}) aScript.push_back(line);
            aScript.push_back(trg->Def());
            for (const char* line : {"^", "", "SET TERM ; ^"}) aScript.push_back(line);
            descriptionsOf(trg);
        }
    }
}

}  // namespace qor
