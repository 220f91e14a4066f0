#include "qorComp_Viw.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

void Comment(TCustomSQLExec* aExec, const std::string& aText) {
    if (aExec) aExec->AddComment(aText);
}

}  // namespace

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboView); }

std::string TViwData::GetFlds() const {
    if (Flds.Empty()) return {};
    std::string text = "(";
    for (int i = 0; i < Flds.Count(); ++i) {
        text += "\r\n" + QuoteIdent(Flds.Strings(i));
        if (i + 1 < Flds.Count()) text += ",";
    }
    return text + ")";
}

std::string TViwData::Def() { return "CREATE VIEW " + ObjFullName() + GetFlds() + "\r\n AS \r\n" + Body(); }

std::string TViwData::DropDef() { return CompExclude ? std::string() : "DROP VIEW " + ObjFullName(); }

void TViwData::SetReCreate(bool aValue) {
    fReCreate = aValue;
    if (auto* twin = dynamic_cast<TViwData*>(RefObj()); twin && twin->fReCreate != aValue) twin->fReCreate = aValue;
}

void TViwData::CreateDependDef() {
    if (ObjCreated()) return;
    const TCascadeGuard guard(fInCreateCascade);
    if (!guard.Entered()) return;  // reached again through a cycle of views
    DoBeforeCreate();
    TCustomSQLExec* exec = SQLExec();
    if (exec) exec->SetCurrentSchema(Schema());
    Comment(exec, GenComment("Create view: " + ObjName() + " (ViwData.CreateDependDef)"));
    AddStatement(CreateDef(), stStatement, ObjName(), dboView, odbCreate);
    SetObjCreated(true);
    TCustomObjs* objs = Objs();
    // The target's view now has this definition, however the creation was reached (a view that
    // reads this one, a trigger on it): later steps must not replace it again.
    if (RefObj() && objs && objs->ObjsMaster() == objs) RefObj()->SetCurrentDefinition(CurrentDefinition());
    // A view that is created anew has lost its descriptions, whichever step created it.
    if (CompareObjects().Contains(coDescription)) {
        if (!Description().empty()) AddDescriptionOf(this);
        for (const auto& column : Flds)
            if (column.Obj && !column.Obj->Description().empty()) AddDescriptionOf(column.Obj.get());
    }
    // Triggers on the view come back with empty bodies; the trigger step restores them later.
    if (TCustomObjs* master = objs ? objs->ObjsMaster() : nullptr) {
        for (TDbObj* obj : master->Trg) {
            auto* trg = static_cast<TTrgData*>(obj);
            if (trg->OwnObj() != this || trg->ObjCreated()) continue;
            const std::string emptyDef = trg->EmptyDef();
            AddStatement(emptyDef, stTrigger, trg->ObjName(), dboTrigger, odbEmptyCreate);
            trg->SetRestoreBody(true);
            trg->SetObjCreated(true);
            if (TDbObj* twin = trg->RefObj()) twin->SetCurrentDefinition(emptyDef);
        }
    }
    DoAfterCreate();
}

void TViwData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    TCustomSQLExec* exec = SQLExec();
    TCustomObjs* objs = Objs();
    TCustomObjs* master = objs ? objs->ObjsMaster() : nullptr;
    TCustomObjs* target = objs ? objs->ObjsTarget() : nullptr;
    for (int i = 0; i < UseOf().Count(); ++i) {
        TDbObj* used = UseOf().Items(i)->Obj;
        if (!used || used == this) continue;
        if (dynamic_cast<TViwData*>(used)) {
            const std::string forThis = used->ObjName() + " for view: " + ObjName();
            if (!used->ObjCreated()) {
                Comment(exec, GenComment("Create view: " + forThis));
                used->CreateDependDef();
            }
            // A view this one reads whose definition changed is replaced before this one is created.
            TDbObj* masterView = master ? master->Viw.Find(used->ObjKeyDef()) : nullptr;
            TDbObj* targetView = target ? target->Viw.Find(used->ObjKeyDef()) : nullptr;
            if (masterView && targetView && masterView->CurrentDefinition() != targetView->CurrentDefinition()) {
                Comment(exec, GenComment("Alter view (drop/create): " + forThis));
                Comment(exec, GenComment("Alter view (drop): " + forThis));
                targetView->DropDependDef();
                Comment(exec, GenComment("Alter view (create): " + forThis));
                masterView->CreateDependDef();
                targetView->SetCurrentDefinition(masterView->CurrentDefinition());
            }
        } else if (dynamic_cast<TGnrData*>(used)) {
            used->CreateDependDef();
        }
    }
}

void TViwData::DoAfterCreate() {
    TDbObj::DoAfterCreate();
    for (const auto& link : UseIn()) {
        if (!dynamic_cast<TViwData*>(link->Obj) && !dynamic_cast<TDmnData*>(link->Obj)) continue;
        link->Active = true;
        if (TDependObj* back = link->Peer()) back->Active = true;
    }
}

void TViwData::DoBeforeDrop() {
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (user == this) link->Active = false;
        if (!link->Active || !user) continue;
        if (auto* prc = dynamic_cast<TPrcData*>(user)) {
            prc->AssignEmptyBody(true);  // kept, with a body that no longer reads the view
            link->Active = false;
        } else if (dynamic_cast<TCtrData*>(user)) {
            user->DropDependDef();
            link->Active = false;
        }
        // Triggers that read the view are kept with an empty body by the base cascade below.
    }
    TCustomObjs* objs = Objs();
    if (TCustomObjs* target = objs ? objs->ObjsTarget() : nullptr) {
        for (TDbObj* obj : target->Trg) {
            auto* trg = static_cast<TTrgData*>(obj);
            if (trg->OwnObj() == this && trg->ObjCreated()) trg->DropDependDef();
        }
    }
    TDbObj::DoBeforeDrop();
    // A view created earlier in this script reads the master's twin of this view, not this one:
    // it goes first too, or the server refuses the drop. The second CreateViews brings it back.
    if (TDbObj* twin = RefObj(); twin && twin != this) {
        for (int i = 0; i < twin->UseIn().Count(); ++i) {
            TDbObj* user = twin->UseIn().Items(i)->Obj;
            if (user && user != twin && user != this && dynamic_cast<TViwData*>(user) && user->ObjCreated())
                user->DropDependDef();
        }
    }
}

void TViwData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    // The server drops the privileges granted to the view with it: they are granted again once
    // the view is back.
    ForgetGrantsOf(Objs(), ObjName(), dboView);
    TCustomObjs* objs = Objs();
    if (TCustomObjs* master = objs ? objs->ObjsMaster() : nullptr) {
        for (TDbObj* obj : master->Gnt)
            if (static_cast<TGntData*>(obj)->GntObjName == ObjName()) obj->SetObjCreated(false);
    }
}

}  // namespace qor
