// The generator, exception and event steps. Missing generators are created with their start value
// and increment, superfluous ones dropped; an existing one gets the master's increment. A
// generator's current value in the target is the customer's and is never touched, so neither is
// its start value: a difference there is named as a warning.
// Exceptions are created, altered in place when their message differs, and dropped (after the
// bodies that raise them are emptied). Events belong to other dialects.
#include "qorCompareSteps.h"

#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorCompareGroup.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"

#include <cstdint>
#include <string>

namespace qor {

namespace {

bool Ready(TDBComparer& aComparer) { return aComparer.MObjs() && aComparer.TObjs(); }

bool DescriptionCompared(const TDBComparer& aComparer) { return aComparer.CompareObjects.Contains(coDescription); }

// The first value a new sequence hands out: Firebird 4 and later start at START WITH, older
// servers one increment after it. A sequence moving between the two keeps its first value.
std::int64_t FirstValue(const TGnrData& aGnr, TIBSQLServerVersionType aVersion) {
    const std::int64_t start = aGnr.StartWith.empty() ? 0 : std::stoll(aGnr.StartWith);
    const std::int64_t increment = aGnr.IncrementBy.empty() ? 1 : std::stoll(aGnr.IncrementBy);
    return aVersion == st_Firebird_40 ? start : start + increment;
}

TIBSQLServerVersionType VersionOf(const TObjs* aObjs) { return aObjs->IBServerOptions.SQLServerVersion; }

}  // namespace

void CreateGenerators(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Create generator... */");
    for (TGnrData* gnr : aComparer.MObjs()->Gnr.As<TGnrData>()) {
        if (gnr->CompExclude || gnr->RefObj() || gnr->ObjCreated()) continue;
        group.Enter();
        // A master on an older server than the target: the target's START WITH gives the same first value.
        const TIBSQLServerVersionType master = VersionOf(aComparer.MObjs()), target = VersionOf(aComparer.TObjs());
        if ((master == st_Firebird_40) != (target == st_Firebird_40)) {
            const std::int64_t first = FirstValue(*gnr, master);
            const std::int64_t increment = gnr->IncrementBy.empty() ? 1 : std::stoll(gnr->IncrementBy);
            const std::int64_t start = target == st_Firebird_40 ? first : first - increment;
            gnr->StartWith = start == 0 ? std::string() : std::to_string(start);
        }
        exec->Add(gnr->CreateDef(), stStatement, gnr->ObjName(), dboGenerator, odbCreate);
        gnr->SetObjCreated(true);
        if (DescriptionCompared(aComparer) && !gnr->Description().empty()) AddDescription(exec, gnr);
    }
    group.Close();
}

void AlterGenerators(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Alter generator... */");
    for (TGnrData* gnr : aComparer.MObjs()->Gnr.As<TGnrData>()) {
        auto* twin = dynamic_cast<TGnrData*>(gnr->RefObj());
        if (gnr->CompExclude || !twin) continue;
        const std::string name = gnr->ObjFullName();
        // The increment changes in place; the value stays the target's own.
        if (gnr->IncrementBy != twin->IncrementBy) {
            group.Enter();
            exec->Add("ALTER SEQUENCE " + name + " INCREMENT BY " + (gnr->IncrementBy.empty() ? "1" : gnr->IncrementBy),
                      stStatement, gnr->ObjName(), dboGenerator, odbAlter);
        }
        // The server sets the start value only together with the current value, which is the
        // customer's: the difference is named, never mended.
        const TIBSQLServerVersionType master = VersionOf(aComparer.MObjs()), target = VersionOf(aComparer.TObjs());
        const bool differs = (master == st_Firebird_40) == (target == st_Firebird_40)
                                 ? gnr->StartWith != twin->StartWith
                                 : FirstValue(*gnr, master) != FirstValue(*twin, target);
        if (differs)
            aComparer.AddUnmendedDifference("Sequence " + name + ": START WITH " +
                                            (gnr->StartWith.empty() ? "0" : gnr->StartWith) + " in the master, " +
                                            (twin->StartWith.empty() ? "0" : twin->StartWith) +
                                            " in the target; the start value of an existing sequence is not changed "
                                            "(its current value is the target's)");
        if (DescriptionCompared(aComparer) && twin->Description() != gnr->Description()) AddDescription(exec, gnr);
    }
    group.Close();
}

void DropGenerators(TDBComparer& aComparer) {
    if (Ready(aComparer)) DropUnpaired(aComparer.TObjs()->Gnr, aComparer.SQLExec(), "/* Drop generator... */");
}

void DropExceptions(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Drop Exception... */");
    const TObjList& master = aComparer.MObjs()->Exc;
    for (TExcData* exc : aComparer.TObjs()->Exc.As<TExcData>()) {
        if (exc->CompExclude || !exc->ObjCreated() || master.Contains(exc->ObjKeyDef())) continue;
        group.Enter();
        exc->DropDependDef();
    }
    group.Close();
}

void CreateExceptions(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Create Exception... */");
    const TObjList& target = aComparer.TObjs()->Exc;
    for (TExcData* exc : aComparer.MObjs()->Exc.As<TExcData>()) {
        if (exc->CompExclude || target.Contains(exc->ObjKeyDef())) continue;
        group.Enter();
        exec->Add(exc->Def(), stStatement, exc->ObjName(), dboException, odbCreate);
        exc->SetObjCreated(true);
        if (DescriptionCompared(aComparer) && !exc->Description().empty()) AddDescription(exec, exc);
    }
    group.Close();
}

void AlterExceptions(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Alter Exception... */");
    const TObjList& target = aComparer.TObjs()->Exc;
    for (TExcData* exc : aComparer.MObjs()->Exc.As<TExcData>()) {
        TDbObj* twin = exc->CompExclude ? nullptr : target.Find(exc->ObjKeyDef());
        if (!twin) continue;
        if (twin->Def() != exc->Def()) {
            group.Enter();
            exec->Add(exc->AlterDef(), stStatement, exc->ObjName(), dboException, odbAlter);
        }
        if (DescriptionCompared(aComparer) && twin->Description() != exc->Description()) AddDescription(exec, exc);
    }
    group.Close();
}

// A Firebird structure holds no scheduled events: nothing to compare.
void CreateEvents(TDBComparer&) {}
void AlterEvents(TDBComparer&) {}
void DropEvents(TDBComparer&) {}

}  // namespace qor
