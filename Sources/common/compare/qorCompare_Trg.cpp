// The trigger steps: target-only triggers on views are emptied before the views go and dropped
// early; missing triggers are created and changed ones altered (or re-created) late, after the
// tables, views, procedures and exceptions they use exist.
#include "qorCompareSteps.h"

#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorCompareGroup.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

namespace {

bool Ready(TDBComparer& aComparer) { return aComparer.MObjs() && aComparer.TObjs(); }

bool Described(const TDBComparer& aComparer, const TDbObj& aObj) {
    return aComparer.CompareObjects.Contains(coDescription) && !aObj.Description().empty();
}

// Writes the master trigger's state into the target: re-created when anything but the body
// differs, otherwise altered to the master's body.
void BringUpToDate(TDBComparer& aComparer, TTrgData& aMaster, TTrgData* aTwin) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    const bool alterable = aComparer.TargetOptions().SQLServerVersion > st_InterBase_5x;
    if (aTwin && aTwin->EmptyDef() != aMaster.EmptyDef()) {
        aTwin->DropDependDef();
        aMaster.CreateDependDef();
    } else if (aTwin && !aMaster.ObjCreated()) {
        // The twin went with its table or view in a cascade: it is created again.
        aMaster.CreateDependDef();
    } else if (alterable) {
        if (!aTwin || aTwin->Body() != aMaster.Body() || aMaster.RestoreBody()) {
            aMaster.DoBeforeCreate();
            exec->Add(aMaster.AlterDef(), stTrigger, aMaster.ObjName(), dboTrigger, odbAlter);
            aMaster.DoAfterCreate();
        }
    } else {
        // Servers without ALTER TRIGGER of the body: dropped and created with it.
        if (aTwin) aTwin->DropDependDef();
        aMaster.DoBeforeCreate();
        if (aMaster.ObjCreated()) {
            exec->Add(aMaster.AlterDef(), stTrigger, aMaster.ObjName(), dboTrigger, odbCreate);
        } else {
            exec->Add(aMaster.Def(), stTrigger, aMaster.ObjName(), dboTrigger, odbCreate);
            aMaster.DoAfterCreate();
        }
    }
    aMaster.SetRestoreBody(false);
    if (Described(aComparer, aMaster)) AddDescription(exec, &aMaster);
}

}  // namespace

void EmptyTriggerBodies(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    for (TTrgData* trg : aComparer.TObjs()->Trg.As<TTrgData>()) {
        if (trg->RefObj() || trg->CompExclude || !dynamic_cast<TViwData*>(trg->OwnObj())) continue;
        if (qorTrim(trg->Body()) == qorTrim(trg->EmptyBody())) continue;
        trg->SetBody(trg->EmptyBody());
        exec->AddComment(trg->GenComment("Empty trigger body before drop..."));
        exec->Add(trg->AlterDef(), stTrigger, trg->ObjName(), dboTrigger, odbEmptyDrop);
    }
}

void DropTriggers(TDBComparer& aComparer) {
    if (Ready(aComparer)) DropUnpaired(aComparer.TObjs()->Trg, aComparer.SQLExec(), "/* Drop Trigger... */");
}

void CreateTriggers(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Create trigger... */");
    for (TTrgData* trg : aComparer.MObjs()->Trg.As<TTrgData>()) {
        if (trg->RefObj() || trg->CompExclude || trg->ObjCreated()) continue;
        group.Enter();
        trg->CreateDependDef();
        if (Described(aComparer, *trg)) AddDescription(exec, trg);
    }
    group.Close();
}

void AlterTriggers(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    for (TTrgData* master : aComparer.MObjs()->Trg.As<TTrgData>()) {
        if (master->CompExclude) continue;
        auto* twin = dynamic_cast<TTrgData*>(master->RefObj());
        bool work = false;
        if (twin) {
            if (twin->Def() != master->Def()) {
                exec->AddComment(master->GenComment("Alter exist trigger..."));
                work = true;
            }
            work = work || master->RestoreBody() || !master->ObjCreated();
        } else if (master->ObjCreated() && master->CreateBody != master->Body()) {
            exec->AddComment(master->GenComment("Alter created trigger..."));
            work = true;
        }
        if (work)
            BringUpToDate(aComparer, *master, twin);
        else if (twin && aComparer.CompareObjects.Contains(coDescription) && master->Description() != twin->Description())
            AddDescription(exec, master);
    }
}

}  // namespace qor
