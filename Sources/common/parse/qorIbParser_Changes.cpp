// What a script's DROP and ALTER statements do to the collection it is read into: the objects
// and columns they remove, rename or move go as the server would take them, so that a release
// kept as a base script and migration scripts reads as the database made by running them.
#include "qorIbParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorObjs.h"

#include <algorithm>
#include <vector>

namespace qor {

namespace {

TObjList* ListOf(TObjs& aObjs, TDbObject aKind) {
    switch (aKind) {
        case dboDomain: return &aObjs.Dmn;
        case dboFunction: return &aObjs.Udf;
        case dboException: return &aObjs.Exc;
        case dboIndex: return &aObjs.Idx;
        case dboProcedure: return &aObjs.Prc;
        case dboRole: return &aObjs.Rol;
        case dboTable: return &aObjs.Tbl;
        case dboTrigger: return &aObjs.Trg;
        case dboView: return &aObjs.Viw;
        case dboGenerator: return &aObjs.Gnr;
        case dboPackage: return &aObjs.Pkg;
        case dboCollation: return &aObjs.Clt;
        default: return nullptr;
    }
}

// Destroys the objects of aList that aGoes picks.
template <typename F>
void ForgetWhere(TObjList& aList, F&& aGoes) {
    std::vector<const TDbObj*> going;
    for (TDbObj* obj : aList)
        if (aGoes(obj)) going.push_back(obj);
    for (const TDbObj* obj : going) aList.Extract(obj);
}

void Renumber(TTblData& aTable) {
    for (int i = 0; i < aTable.Flds.Count(); ++i)
        if (TFldData* fld = aTable.Flds.Objects(i)) fld->Position = i;
}

}  // namespace

void TIbParser::ForgetObject(TDbObject aKind, const std::string& aName) {
    if (!Objs) return;
    TObjList* list = ListOf(*Objs, aKind);
    if (!list) return;
    ForgetWhere(*list, [&](TDbObj* o) { return o->ObjName() == aName; });
    if (aKind == dboTable || aKind == dboView) {
        // What belongs to the relation goes with it.
        ForgetWhere(Objs->Ctr, [&](TDbObj* o) { return static_cast<TCtrData*>(o)->TblName() == aName; });
        ForgetWhere(Objs->Idx, [&](TDbObj* o) { return static_cast<TIdxData*>(o)->TblName == aName; });
        ForgetWhere(Objs->Trg, [&](TDbObj* o) { return static_cast<TTrgData*>(o)->OwnName() == aName; });
    }
    // The grants on the object and to it go with it (a role's memberships and privileges too).
    if (aKind != dboIndex && aKind != dboDomain && aKind != dboCollation)
        ForgetWhere(Objs->Gnt, [&](TDbObj* o) {
            const auto* gnt = static_cast<TGntData*>(o);
            return gnt->GntObjName == aName || (gnt->User == aName && gnt->GntUserType != dboUser);
        });
}

void TIbParser::RenameDomain(const std::string& aName, const std::string& aNewName) {
    TDmnData* dmn = Objs ? Objs->GetDomain(aName) : nullptr;
    if (!dmn) return;
    std::unique_ptr<TDbObj> renamed = Objs->Dmn.Extract(dmn);
    renamed->SetObjName(aNewName);
    Objs->Dmn.Add(aNewName, renamed);
    // The server renames a domain only while no routine uses it; its columns follow it.
    for (TDbObj* obj : Objs->Tbl)
        for (const auto& column : static_cast<TTblData*>(obj)->Flds)
            if (column.Obj && column.Obj->DomainName == aName) column.Obj->DomainName = aNewName;
}

void TIbParser::ForgetPrivileges(const TGntData& aRevoked,
                                 const std::vector<std::pair<TGrantPrivilege, std::vector<std::string>>>& aColumns,
                                 bool aOptionOnly, bool aAllObjects) {
    if (!Objs) return;
    const TGrantPrivilegeSet revoked = aRevoked.PlainPrivileges();
    std::vector<std::unique_ptr<TGntData>> withoutOption;
    ForgetWhere(Objs->Gnt, [&](TDbObj* o) {
        auto* gnt = static_cast<TGntData*>(o);
        if (gnt->User != aRevoked.User) return false;
        if (aAllObjects) return !aOptionOnly;
        if (gnt->GntObjName != aRevoked.GntObjName) return false;
        if (aRevoked.GntObjType == dboRole || gnt->GntObjType == dboRole) {
            // A membership: REVOKE role FROM user, or its admin option.
            if (aRevoked.GntObjType != gnt->GntObjType) return false;
            if (aOptionOnly) gnt->Option = 0;
            return !aOptionOnly;
        }
        if (!gnt->Flds.empty()) {
            // A privilege of single columns: revoked whole, or column by column.
            const TGrantPrivilegeSet own = gnt->PlainPrivileges();
            if (!(own * revoked).Empty()) {
                if (aOptionOnly) gnt->Option = 0;
                return !aOptionOnly;
            }
            for (const auto& revokedColumns : aColumns) {
                const std::vector<std::string>& names = revokedColumns.second;
                if (!own.Contains(revokedColumns.first)) continue;
                if (aOptionOnly) {
                    gnt->Option = 0;
                    continue;
                }
                std::erase_if(gnt->Flds, [&names](const std::string& c) {
                    return std::find(names.begin(), names.end(), c) != names.end();
                });
            }
            return gnt->Flds.empty();
        }
        const TGrantPrivilegeSet taken = gnt->PlainPrivileges() * revoked;
        if (taken.Empty()) return false;
        if (aOptionOnly) {
            if (!gnt->HasOption()) return false;
            // The privileges keep their grant, without the option.
            withoutOption.push_back(gnt->WithPrivileges(taken));
        }
        gnt->Privilege = gnt->PlainPrivileges() - taken;
        return gnt->Privilege.Empty();
    });
    for (auto& plain : withoutOption) Objs->AddGrant(plain);
}

void TIbParser::ForgetColumn(const std::string& aTable, const std::string& aColumn) {
    TTblData* tbl = Objs ? Objs->GetTable(aTable) : nullptr;
    const int at = tbl ? tbl->Flds.IndexOf(aColumn) : -1;
    if (at < 0) return;
    tbl->Flds.Take(at);
    Renumber(*tbl);
}

void TIbParser::ForgetConstraint(const std::string& aTable, const std::string& aName) {
    if (!Objs) return;
    ForgetWhere(Objs->Ctr, [&](TDbObj* o) {
        auto* ctr = static_cast<TCtrData*>(o);
        return ctr->TblName() == aTable && ctr->ObjName() == aName;
    });
}

void TIbParser::MoveColumn(const std::string& aTable, const std::string& aColumn, int aPosition,
                           const std::string& aNewName) {
    TTblData* tbl = Objs ? Objs->GetTable(aTable) : nullptr;
    const int at = tbl ? tbl->Flds.IndexOf(aColumn) : -1;
    if (at < 0) return;
    std::unique_ptr<TFldData> fld = tbl->Flds.Take(at);
    if (!aNewName.empty()) fld->SetObjName(aNewName);
    tbl->Flds.Insert(aPosition > 0 ? aPosition - 1 : at, std::move(fld));
    Renumber(*tbl);
}

void TIbParser::SkipClause() {
    int depth = 0;
    while (Sy != syEOF && !(depth == 0 && (Sy == syTerm || Sy == syComma))) {
        if (Sy == syLParen) ++depth;
        if (Sy == syRParen && depth > 0) --depth;
        NextSymbol();
    }
}

}  // namespace qor
