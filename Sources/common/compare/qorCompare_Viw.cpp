#include "qorCompare_Viw.h"

#include "qorComp_Viw.h"
#include "qorCompareGroup.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

void Comment(TCustomSQLExec* aExec, const std::string& aText) {
    if (aExec) aExec->AddComment(aText);
}

// The descriptions of an unchanged view and its columns that differ from the target's.
void UpdateDescriptions(TCustomSQLExec* aExec, TViwData& aView, const TViwData& aTwin) {
    if (aView.Description() != aTwin.Description()) {
        AddDescription(aExec, &aView);
        Comment(aExec, "\r\n");
    }
    for (const auto& column : aView.Flds) {
        const TDbObj* twinColumn = column.Obj ? column.Obj->RefObj() : nullptr;
        if (twinColumn && column.Obj->Description() != twinColumn->Description()) AddDescription(aExec, column.Obj.get());
    }
}

}  // namespace

void DropViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aMaster;
    (void)aCompareObjects;
    DropUnpaired(aTarget.Viw, aTarget.SQLExec(), "/* Drop View... */",
                 [](TDbObj& aView) { aView.SetCurrentDefinition({}); });
}

void CreateViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    (void)aCompareObjects;
    TCompareGroup group(aMaster.SQLExec(), "/* Create Views... */");
    for (TDbObj* obj : aMaster.Viw) {
        auto* view = static_cast<TViwData*>(obj);
        // Existing views are left to AlterViews; so is one that a view read by it made exist.
        if (view->CompExclude || view->ObjCreated()) continue;
        group.Enter();
        // Creating also writes the descriptions and gives the twin this definition.
        view->CreateDependDef();
        view->SetReCreate(false);
    }
    group.Close();
}

void AlterViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    TCustomSQLExec* exec = aMaster.SQLExec();
    TCompareGroup group(exec, "/* Alter View (Drop, Create)... */", false);
    for (TDbObj* obj : aMaster.Viw) {
        auto* view = static_cast<TViwData*>(obj);
        auto* twin = dynamic_cast<TViwData*>(view->RefObj());
        if (view->CompExclude || !twin) continue;
        if (view->CurrentDefinition() == twin->CurrentDefinition() && !view->ReCreate()) {
            // A view a cascade dropped on the way gets its descriptions when it is created again.
            if (aCompareObjects.Contains(coDescription) && view->ObjCreated()) UpdateDescriptions(exec, *view, *twin);
            continue;
        }
        group.Enter();
        Comment(exec, view->GenComment("Drop altered view: " + twin->ObjName() + (view->ReCreate() ? " (recreate)" : "")));
        twin->DropDependDef();
        twin->SetCurrentDefinition({});
        view->SetObjCreated(false);
        Comment(exec, view->GenComment("Create altered view: " + twin->ObjName() + (view->ReCreate() ? " (recreate)" : "")));
        // Creating also writes the descriptions and gives the twin this definition.
        view->CreateDependDef();
        view->SetReCreate(false);
    }
}

}  // namespace qor
