/*
 * Domain objects: build CREATE DOMAIN from the owned type record and order creates and drops
 * around domains. Before creation, the domains this one is based on are created. Before a drop or
 * a type change, dependent domains and views are dropped and dependent columns let go of their own
 * users. Each link handled this way is marked inactive, so it is processed only once.
 */
#include "qorComp_Dmn.h"

#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"

namespace qor {

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs, this)) {
    SetObjType(dboDomain);
}

std::string TDmnData::GetCaption() { return ObjName(); }

std::string TDmnData::Def() { return "CREATE DOMAIN " + ObjFullName() + " AS " + fData->Def(); }

void TDmnData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    // A domain based on another domain needs that one first.
    for (int i = 0; i < UseOf().Count(); ++i) {
        TDependObj* link = UseOf().Items(i);
        if (!link->Active) continue;
        if (auto* dmn = dynamic_cast<TDmnData*>(link->Obj)) {
            dmn->CreateDependDef();
            link->Active = false;
        }
    }
}

void TDmnData::DropCheck() {
    // Only a domain that is already created and has a check needs the ALTER; otherwise nothing is
    // written.
    if (!ObjCreated() || fData->CheckDef.empty()) return;
    AddStatement("ALTER DOMAIN " + ObjFullName() + " DROP CONSTRAINT", stStatement, ObjName(), dboDomain, odbAlter);
    fData->CheckDef.clear();
    fData->CheckSource.clear();
    // The current definition is refreshed, so later comparisons see the domain without its check.
    SetCurrentDefinition(Def());
}

void TDmnData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    auto* target = dynamic_cast<TObjs*>(Objs() ? Objs()->ObjsTarget() : nullptr);
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (!link->Active || !user) continue;
        if (dynamic_cast<TDmnData*>(user) || dynamic_cast<TViwData*>(user)) {
            user->DropDependDef();
            link->Active = false;
        } else if (dynamic_cast<TTblData*>(user) && !link->ObjField.empty()) {
            // A table link that names a column is resolved to the target's column, and that
            // column's DoBeforeDrop handles its users.
            if (TFldData* fld = target ? target->GetTableField(user->ObjName(), link->ObjField) : nullptr)
                fld->DoBeforeDrop();
        } else if (auto* fld = dynamic_cast<TFldData*>(user)) {
            // The column stays; what uses it goes while its type changes.
            fld->DoBeforeDrop();
        }
    }
}

}  // namespace qor
