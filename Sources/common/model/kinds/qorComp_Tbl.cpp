/*
 * Builds the CREATE and DROP TABLE text and drives the table's create and drop cascades.
 * CreateDependDef creates the table once, guarded against dependency cycles, or, when it already
 * exists, creates its pending computed columns. DoBeforeCreate marks the columns as created with
 * the table. DoBeforeDrop removes triggers, indices, constraints, computed columns and every
 * column's dependents before the table goes. DropForReCreate drops foreign keys from other tables,
 * emits the DROP, and then marks everything the server removed along with the table as not
 * created.
 */
#include "qorComp_Tbl.h"

#include "qorComp_Ctr.h"
#include "qorComp_Idx.h"
#include "qorComp_OtherKinds.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

#include <algorithm>

namespace qor {

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboTable); }

std::string TTblData::Def() {
    std::string text = "CREATE ";
    if (GlobalTemporary) text += "GLOBAL TEMPORARY ";
    text += "TABLE " + ObjFullName();
    // The external file name is quoted as a string literal.
    if (!ExternalFile.empty()) text += "\r\nEXTERNAL FILE " + qorQuotedStr(ExternalFile, dbInterBase) + "\r\n";
    if (!Flds.Empty()) {
        std::string columns;
        for (const auto& item : Flds) {
            // Empty records are left out, and so are computed columns when fSkipComputedDef is
            // set; CreateDependDef adds those later.
            if (!item.Obj || (fSkipComputedDef && item.Obj->Computed())) continue;
            if (!columns.empty()) columns += ",\r\n";
            columns += item.Obj->Def();
        }
        text += "(" + columns + ")";
    }
    if (TblOnCommit == tocDelete) text += "\r\n ON COMMIT DELETE ROWS";
    if (TblOnCommit == tocPreserve) text += "\r\n ON COMMIT PRESERVE ROWS";
    // A global temporary table lists its options with commas.
    if (const std::string security = SqlSecurityClause(); !security.empty())
        text += std::string(TblOnCommit == tocUnknown ? "" : ",") + "\r\n" + security;
    return text;
}

std::string TTblData::DropDef() { return "DROP TABLE " + ObjFullName(); }

void TTblData::SetUpdateFieldPosition(bool aValue) {
    fUpdFldPos = aValue;
    if (auto* twin = dynamic_cast<TTblData*>(RefObj())) twin->fUpdFldPos = true;
}

bool TTblData::HasIdentity() const {
    return std::any_of(Flds.begin(), Flds.end(), [](const auto& item) { return item.Obj && item.Obj->Identity; });
}

bool TTblData::HasComputedColumns() const {
    return std::any_of(Flds.begin(), Flds.end(), [](const auto& item) { return item.Obj && item.Obj->Computed(); });
}

void TTblData::SetViewsReCreateFlag() {
    for (const auto& link : UseIn())
        if (auto* viw = dynamic_cast<TViwData*>(link->Obj)) viw->SetReCreate(true);
}

void TTblData::CreateComputedFields() {
    for (const auto& item : Flds)
        if (item.Obj && item.Obj->Computed() && !item.Obj->ObjCreated()) item.Obj->CreateDependDef();
}

void TTblData::CreateDependDef() {
    // The guard holds fInCreateCascade for the whole call, so a second entry while it is held
    // returns at once.
    const TCascadeGuard guard(fInCreateCascade);
    if (!guard.Entered()) return;  // reached again through a dependency cycle
    if (ObjCreated()) {
        if (fSkipComputedDef) return;
        // Computed columns follow one by one once everything they use exists.
        for (const auto& item : Flds) {
            TFldData* fld = item.Obj.get();
            // A column is skipped when it is not computed, already exists, or still has active
            // UseOf links; each column created also flags that field positions need updating.
            if (!fld || !fld->Computed() || fld->ObjCreated() || fld->UseOfActive()) continue;
            fld->CreateDependDef();
            SetUpdateFieldPosition(true);
        }
        return;
    }
    DoBeforeCreate();
    if (!ObjCreated()) {
        AddStatement(CreateDef(), stStatement, ObjName(), dboTable, odbCreate);
        if (TCustomSQLExec* exec = SQLExec()) exec->AddComment("\r\n");
        SetObjCreated(true);
        DoAfterCreate();
    }
}

void TTblData::DoBeforeCreate() {
    for (const auto& item : Flds) {
        TFldData* fld = item.Obj.get();
        if (!fld) continue;
        if (fld->Computed() && fSkipComputedDef) continue;
        // Columns are marked created before the CREATE runs, since that statement makes them;
        // computed ones also run their own preparation.
        fld->SetObjCreated(true);
        if (fld->Computed()) fld->DoBeforeCreate();
    }
}

void TTblData::DoBeforeDrop() {
    auto* target = dynamic_cast<TObjs*>(Objs() ? Objs()->ObjsTarget() : nullptr);
    if (target) {
        // Only the target's triggers and indices on this table are dropped, and a trigger only
        // when it exists.
        for (TTrgData* trg : target->Trg.As<TTrgData>())
            if (trg->OwnObj() == this && trg->ObjCreated()) trg->DropDependDef();
        for (TIdxData* idx : target->Idx.As<TIdxData>())
            if (idx->TblName == ObjName()) idx->DropDependDef();
    }
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (!user) continue;
        // A link from the table to itself is deactivated without dropping anything.
        if (user == this) {
            link->Active = false;
        } else if (!link->Active) {
            continue;
        } else if (dynamic_cast<TCtrData*>(user) || dynamic_cast<TPblData*>(user)) {
            user->DropDependDef();
            link->Active = false;
        } else if (auto* fld = dynamic_cast<TFldData*>(user); fld && fld->Computed()) {
            fld->DropDependDef();
        }
    }
    // What uses single columns (procedures, views, indices, computed columns of other tables)
    // would keep the server from dropping the table: every column's dependents go first.
    for (const auto& item : Flds)
        if (item.Obj && item.Obj->ObjCreated()) item.Obj->DoBeforeDrop();
    TDbObj::DoBeforeDrop();
}

void TTblData::DropForReCreate() {
    if (!ObjCreated()) return;
    auto* target = dynamic_cast<TObjs*>(Objs() ? Objs()->ObjsTarget() : nullptr);
    const std::string name = ObjName();
    {
        // The guard on fInDropCascade stops a cycle from re-entering the drop; the marking that
        // follows runs outside it.
        const TCascadeGuard guard(fInDropCascade);
        if (!guard.Entered()) return;
        // Foreign keys of other tables would keep the server from dropping this one.
        if (target)
            for (TCtrData* ctr : target->Ctr.As<TCtrData>())
                if (ctr->ObjCreated() && ctr->RefTblName() == name && ctr->TblName() != name) ctr->DropDependDef();
        DoBeforeDrop();
        if (ObjCreated()) {
            for (const auto& item : Flds)
                if (item.Obj) item.Obj->SetObjCreated(false);
            AddStatement(DropDef(), stStatement, name, dboTable, odbDrop);
            SetObjCreated(false);
        }
    }
    // Whatever the server dropped together with the table is missing now.
    if (target) {
        // Constraints, indices and triggers of the table in the target are marked not created,
        // whether or not they were dropped earlier.
        for (TCtrData* ctr : target->Ctr.As<TCtrData>())
            if (ctr->TblName() == name) ctr->SetObjCreated(false);
        for (TIdxData* idx : target->Idx.As<TIdxData>())
            if (idx->TblName == name) idx->SetObjCreated(false);
        for (TTrgData* trg : target->Trg.As<TTrgData>())
            if (trg->OwnObj() == this) trg->SetObjCreated(false);
    }
    DoAfterDrop();
}

}  // namespace qor
