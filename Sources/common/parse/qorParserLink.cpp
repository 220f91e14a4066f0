// The links a script's objects get once the whole script was read: the ones the catalogue would
// give between indices, constraints, tables, columns, grants and their objects.
#include "qorParserCore.h"

#include "qorComp_Ctr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorObjs.h"

#include <unordered_map>

namespace qor {

// Does nothing when no collection is set or when either end is null, so callers can pass lookups
// that found nothing. Each link is stamped with the current column and line.
void TCustomSQLParser::LinkObjects(TDbObj* aUser, TDbObj* aUsed, const std::string& aFldName) {
    if (!Objs || !aUser || !aUsed) return;
    Objs->LinkDepend(aUser, aUsed, aFldName, PosX(), PosY());
}

void TCustomSQLParser::Link_Depend() {
    if (!Objs) return;
    Objs->SortGrants();
    // Links aUser to the table, then to each listed column the table has. Example: an index on (A,
    // X) of a table holding only A gets two links, one to the table and one to column A.
    const auto linkColumns = [this](TDbObj* aUser, TTblData* aTable, const TFldList& aFlds) {
        LinkObjects(aUser, aTable);
        for (const auto& item : aFlds)
            if (aTable->Flds.Find(item.Name)) LinkObjects(aUser, aTable, item.Name);
    };
    for (TDbObj* obj : Objs->Idx) {
        auto* idx = static_cast<TIdxData*>(obj);
        if (TTblData* tbl = Objs->GetTable(idx->TblName)) linkColumns(idx, tbl, idx->Flds);
    }
    // Keys by table, for the foreign keys that reference them.
    std::unordered_map<std::string, std::vector<TCtrData*>> keys;
    for (TDbObj* obj : Objs->Ctr) {
        auto* ctr = static_cast<TCtrData*>(obj);
        if (TTblData* tbl = Objs->GetTable(ctr->TblName())) linkColumns(ctr, tbl, ctr->Flds);
        // A foreign key or a REFERENCES constraint also links to the referenced table and to its
        // referenced columns.
        if (ctr->ctType() == ctFKey || ctr->ctType() == ctReferences)
            if (TTblData* ref = Objs->GetTable(ctr->RefTblName())) linkColumns(ctr, ref, ctr->RefFlds);
        // Keys are gathered under their own table's name before any matching is done, so a foreign
        // key listed before its key still finds it.
        if (ctr->ctType() == ctPKey || ctr->ctType() == ctUnique) keys[ctr->TblName()].push_back(ctr);
    }
    // Only ctFKey constraints are matched to keys here. A ctReferences constraint gets only the
    // table links made above.
    for (TDbObj* obj : Objs->Ctr) {
        auto* fkey = static_cast<TCtrData*>(obj);
        if (fkey->ctType() != ctFKey) continue;
        if (auto it = keys.find(fkey->RefTblName()); it != keys.end())
            for (TCtrData* key : it->second)
                if (fkey->References(*key)) LinkObjects(fkey, key);
    }
    for (TDbObj* obj : Objs->Gnt) {
        auto* gnt = static_cast<TGntData*>(obj);
        // Maps a kind to its lookup. Any other kind yields nullptr, which LinkObjects ignores.
        const auto byKind = [this](TDbObject aKind, const std::string& aName) -> TDbObj* {
            switch (aKind) {
                case dboTable: return Objs->GetTable(aName);
                case dboProcedure: return Objs->GetProcedure(aName);
                case dboTrigger: return Objs->GetTrigger(aName);
                case dboView: return Objs->GetView(aName);
                case dboRole: return Objs->GetRole(aName);
                case dboPackage: return Objs->GetPackage(aName);
                case dboUser: return Objs->GetUser(aName);
                default: return nullptr;
            }
        };
        // Both the granted object and the grantee are linked, each looked up by its own kind.
        LinkObjects(gnt, byKind(gnt->GntObjType, gnt->GntObjName));
        LinkObjects(gnt, byKind(gnt->GntUserType, gnt->User));
    }
    // Only roles whose UserType is usrUsr are linked to a login, found by LoginName.
    for (TDbObj* obj : Objs->Rol)
        if (auto* rol = static_cast<TRolData*>(obj); rol->UserType == usrUsr)
            LinkObjects(rol, Objs->GetLogin(rol->LoginName));
}

}  // namespace qor
