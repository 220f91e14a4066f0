#include "qorCompare_Idx.h"

#include "qorComp_Idx.h"
#include "qorCompareGroup.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

// "ALTER INDEX name ACTIVE" or "... INACTIVE", after aIdx's own flag.
void AddActivation(TCustomSQLExec* aExec, TIdxData& aIdx) {
    if (!aExec) return;
    aExec->Add("ALTER INDEX " + aIdx.ObjFullName() + (aIdx.Active ? " ACTIVE" : " INACTIVE"), stStatement,
               aIdx.ObjName(), dboIndex, odbAlter);
}

// A created index is active: an inactive master index is switched off right after its CREATE,
// and its description, gone with the old index or never there, is written.
void AfterCreate(TCustomSQLExec* aExec, TIdxData& aIdx, TCmpObjSetType aCompareObjects) {
    if (!aIdx.Active) AddActivation(aExec, aIdx);
    if (auto* twin = dynamic_cast<TIdxData*>(aIdx.RefObj())) twin->Active = aIdx.Active;
    if (aCompareObjects.Contains(coDescription) && !aIdx.Description().empty()) AddDescription(aExec, &aIdx);
}

}  // namespace

void DropIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aMaster;
    (void)aCompareObjects;
    DropUnpaired(aTarget.Idx, aTarget.SQLExec(), "/* Drop Index... */");
}

void CreateIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    TCustomSQLExec* exec = aMaster.SQLExec();
    TCompareGroup group(exec, "/* Create index... */");
    for (TDbObj* obj : aMaster.Idx) {
        auto* idx = static_cast<TIdxData*>(obj);
        // Existing indices are left to AlterIndices. A new one that a cascade created already (a
        // view's PLAN names it) still gets its state and description here.
        const bool cascaded = idx->ObjCreated() && !idx->RefObj();
        if (idx->CompExclude || (idx->ObjCreated() && !cascaded)) continue;
        group.Enter();
        if (!cascaded) idx->CreateDependDef();
        AfterCreate(exec, *idx, aCompareObjects);
    }
    group.Close();
}

void AlterIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    TCustomSQLExec* exec = aMaster.SQLExec();
    TCompareGroup group(exec, "/* Alter index (Drop, Create)... */");
    for (TDbObj* obj : aMaster.Idx) {
        auto* idx = static_cast<TIdxData*>(obj);
        auto* twin = dynamic_cast<TIdxData*>(idx->RefObj());
        if (idx->CompExclude || !twin) continue;
        if (idx->Def() == twin->Def()) {
            if (idx->Active != twin->Active) {
                group.Enter();
                AddActivation(exec, *idx);
                twin->Active = idx->Active;
            }
            if (aCompareObjects.Contains(coDescription) && idx->Description() != twin->Description())
                AddDescription(exec, idx);
        } else {
            group.Enter();
            twin->DropDependDef();
            idx->CreateDependDef();
            AfterCreate(exec, *idx, aCompareObjects);
        }
    }
    group.Close();
}

}  // namespace qor
