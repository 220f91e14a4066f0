// The collation steps: missing collations are created at the start of the script (columns and
// domains may name them), changed ones dropped and created again, superfluous ones dropped near
// the end. Collations are matched by name.
#include "qorCompareSteps.h"

#include "qorComp_Clt.h"
#include "qorCompareGroup.h"
#include "qorDBComparer.h"
#include "qorObjs.h"

namespace qor {

namespace {

bool Ready(TDBComparer& aComparer) { return aComparer.MObjs() && aComparer.TObjs(); }

}  // namespace

void CreateCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Create Collation... */");
    const TObjList& target = aComparer.TObjs()->Clt;
    for (TCltData* clt : aComparer.MObjs()->Clt.As<TCltData>()) {
        if (clt->CompExclude || target.Contains(clt->ObjName())) continue;
        group.Enter();
        clt->CreateDependDef();
    }
    group.Close();
}

void AlterCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Alter Collation... */");
    const TObjList& target = aComparer.TObjs()->Clt;
    for (TCltData* clt : aComparer.MObjs()->Clt.As<TCltData>()) {
        TDbObj* twin = clt->CompExclude ? nullptr : target.Find(clt->ObjName());
        if (!twin || twin->Def() == clt->Def()) continue;
        group.Enter();
        twin->DropDependDef();
        clt->SetObjCreated(false);
        clt->CreateDependDef();
    }
    group.Close();
}

void DropCollations(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Drop Collation... */");
    const TObjList& master = aComparer.MObjs()->Clt;
    for (TCltData* clt : aComparer.TObjs()->Clt.As<TCltData>()) {
        if (clt->CompExclude || !clt->ObjCreated() || master.Contains(clt->ObjName())) continue;
        group.Enter();
        clt->DropDependDef();
    }
    group.Close();
}

}  // namespace qor
