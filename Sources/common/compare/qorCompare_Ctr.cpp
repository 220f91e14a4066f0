/*
 * Drops the target's constraints that differ from their twin or have none, walking the target list
 * from last to first, and creates the master's constraints not yet created, one TCompareGroup per
 * entry of kCreateGroups so each kind gets its own heading. A constraint takes part only when its
 * compare-object kind is selected; CreateConstraints also keeps only the types of the current
 * pass.
 */
#include "qorCompare_Ctr.h"

#include "qorComp_Ctr.h"
#include "qorCompareGroup.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

#include <vector>

namespace qor {

namespace {

// The kind of compare object that governs a constraint type; coCheck for the check-like ones.
bool IsCompared(TConstraintType aType, TCmpObjSetType aCompareObjects) {
    switch (aType) {
        case ctPKey: return aCompareObjects.Contains(coPrimaryKey);
        case ctUnique: return aCompareObjects.Contains(coUnique);
        case ctFKey: return aCompareObjects.Contains(coForeignKey);
        case ctCheck:
        case ctDefault:
        case ctNotNull: return aCompareObjects.Contains(coCheck);
        case ctKey:
        case ctReferences: break;
    }
    // ctKey and ctReferences reach here: they are always treated as compared.
    return true;
}

struct TCreateGroup {
    TCmpObjType Guard;
    bool MSSQLOnly;
    TConstraintTypeSet Types;
    const char* Comment;
    bool ReconnectAfterComment;  // foreign keys: the keys they reference must be visible
    bool ClosingComment;
};

// The order is the script's: not-null checks, keys before the foreign keys that reference them,
// then checks and defaults; only the last group writes the closing empty line.
const TCreateGroup kCreateGroups[] = {
    {coCheck, false, {ctNotNull}, "/* Create check(not null)... */", false, false},
    {coCheck, true, {ctDefault}, "/* Create Default... */", false, false},
    {coPrimaryKey, false, {ctPKey}, "/* Create Primary Key... */", false, false},
    {coUnique, false, {ctUnique}, "/* Create Unique... */", false, false},
    {coForeignKey, false, {ctFKey}, "/* Create Foreign Key... */", true, false},
    {coCheck, false, {ctCheck, ctNotNull}, "/* Create Check... */", false, false},
    {coCheck, false, {ctDefault}, "/* Create Default... */", false, true},
};

}  // namespace

void DropConstraints(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects) {
    (void)aMaster;
    const TCmpObjSetType kinds{coPrimaryKey, coForeignKey, coUnique, coCheck, coCtrDefault};
    // The set product is empty when no constraint kind is asked for, and then nothing is dropped.
    if ((aCompareObjects * kinds).Empty()) return;
    const std::vector<TCtrData*> constraints = aTarget.Ctr.As<TCtrData>();
    for (auto it = constraints.rbegin(); it != constraints.rend(); ++it) {
        TCtrData* ctr = *it;
        if (!IsCompared(ctr->ctType(), aCompareObjects)) continue;
        if (TDbObj* twin = ctr->RefObj(); twin && twin->Def() == ctr->Def()) continue;
        // The master twin's flag goes with it, so the create step writes the master's version.
        if (ctr->ObjCreated()) ctr->DropDependDef();
    }
}

void CreateConstraints(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects, int aFlags) {
    // aFlags is a bit mask over TConstraintType ordinals: 223 is binary 11011111, every ordinal
    // below 8 but 5, and 32 holds ordinal 5 alone.
    const TConstraintTypeSet pass = TConstraintTypeSet::FromMask(static_cast<std::uint64_t>(aFlags));
    TCustomSQLExec* exec = aMaster.SQLExec();
    for (const TCreateGroup& group : kCreateGroups) {
        if (!aCompareObjects.Contains(group.Guard)) continue;
        if (group.MSSQLOnly && aTarget.DatabaseType() != dbMSSQL) continue;
        TCompareGroup statements(exec, group.Comment, group.ClosingComment);
        for (TDbObj* obj : aMaster.Ctr) {
            auto* ctr = static_cast<TCtrData*>(obj);
            if (!group.Types.Contains(ctr->ctType()) || !pass.Contains(ctr->ctType()) || ctr->ObjCreated() ||
                ctr->CompExclude)
                continue;
            // Enter returns true only for the group's first constraint, so the reconnect is added
            // once, right after the foreign-key heading.
            if (statements.Enter() && group.ReconnectAfterComment && exec) exec->AddReConnect();
            ctr->CreateDependDef();
        }
        statements.Close();
    }
}

}  // namespace qor
