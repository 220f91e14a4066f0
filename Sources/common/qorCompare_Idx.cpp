/*
 * Index comparison steps that write to a collection's statement list. DropIndices drops each
 * created target index that has no master twin. CreateIndices creates each master index not yet
 * created, then sets its activation and writes its description. AlterIndices walks paired indices:
 * when the definitions match it only switches activation or rewrites the description, otherwise it
 * drops the twin and creates the master. Each step writes its heading comment once, before its
 * first statement, and a closing blank line only if it wrote something.
 */
#include "qorCompare_Idx.h"

#include "qorComp_Idx.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

// "ALTER INDEX name ACTIVE" or "... INACTIVE", after aIdx's own flag.
void AddActivation(TCustomSQLExec* aExec, TIdxData& aIdx) {
    // Without a statement list the activation statement is simply not written.
    if (!aExec) return;
    aExec->Add("ALTER INDEX " + aIdx.ObjFullName() + (aIdx.Active ? " ACTIVE" : " INACTIVE"), stStatement,
               aIdx.ObjName(), dboIndex, odbAlter);
}

// A created index is active: an inactive master index is switched off right after its CREATE,
// and its description, gone with the old index or never there, is written.
void AfterCreate(TCustomSQLExec* aExec, TIdxData& aIdx, TCmpObjSetType aCompareObjects) {
    if (!aIdx.Active) AddActivation(aExec, aIdx);
    // The twin takes the master's flag, so both sides agree on activation once the new index
    // exists.
    if (auto* twin = dynamic_cast<TIdxData*>(aIdx.RefObj())) twin->Active = aIdx.Active;
    if (aCompareObjects.Contains(coDescription) && !aIdx.Description().empty()) AddDescription(aExec, &aIdx);
}

}  // namespace

void DropIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aMaster;
    (void)aCompareObjects;
    TCustomSQLExec* exec = aTarget.SQLExec();
    bool dropped = false;
    for (TDbObj* idx : aTarget.Idx) {
        // An index with a master twin is left to AlterIndices. One no longer marked created is not
        // dropped a second time.
        if (idx->CompExclude || idx->RefObj() || !idx->ObjCreated()) continue;
        if (!dropped && exec) exec->AddComment("/* Drop Index... */");
        dropped = true;
        idx->DropDependDef();
    }
    if (dropped && exec) exec->AddComment("\r\n");
}

void CreateIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    TCustomSQLExec* exec = aMaster.SQLExec();
    bool created = false;
    for (TDbObj* obj : aMaster.Idx) {
        auto* idx = static_cast<TIdxData*>(obj);
        // Paired and existing indices are left to AlterIndices; so is one a cascade created.
        if (idx->CompExclude || idx->ObjCreated()) continue;
        if (!created && exec) exec->AddComment("/* Create index... */");
        created = true;
        idx->CreateDependDef();
        AfterCreate(exec, *idx, aCompareObjects);
    }
    if (created && exec) exec->AddComment("\r\n");
}

void AlterIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aTarget;
    TCustomSQLExec* exec = aMaster.SQLExec();
    bool headed = false;
    // head writes the group's heading before the first change only, and the flag also decides
    // whether the closing blank line is written.
    auto head = [&headed, exec] {
        if (!headed && exec) exec->AddComment("/* Alter index (Drop, Create)... */");
        headed = true;
    };
    for (TDbObj* obj : aMaster.Idx) {
        auto* idx = static_cast<TIdxData*>(obj);
        auto* twin = dynamic_cast<TIdxData*>(idx->RefObj());
        if (idx->CompExclude || !twin) continue;
        // Equal definitions need at most an activation switch or a new description. Differing
        // definitions rebuild the index by dropping the twin and creating the master.
        if (idx->Def() == twin->Def()) {
            if (idx->Active != twin->Active) {
                head();
                AddActivation(exec, *idx);
                twin->Active = idx->Active;
            }
            if (aCompareObjects.Contains(coDescription) && idx->Description() != twin->Description())
                AddDescription(exec, idx);
        } else {
            head();
            twin->DropDependDef();
            idx->CreateDependDef();
            AfterCreate(exec, *idx, aCompareObjects);
        }
    }
    if (headed && exec) exec->AddComment("\r\n");
}

}  // namespace qor
