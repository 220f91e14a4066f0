// The package steps. They run after the procedure and trigger steps, so what they empty or drop
// on the way is given back here.
#include "qorCompare_Prc.h"

#include "qorComp_Pkg.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorCompareGroup.h"
#include "qorCompareSteps.h"
#include "qorDBComparer.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

void AddPackage(TCustomSQLExec* aExec, const std::string& aText, const std::string& aName, TDbOperation aOperation) {
    if (aExec) aExec->Add(aText, stPackage, aName, dboPackage, aOperation);
}

// The body statement of aMaster in place of the target's: the master's body, or the target's
// body dropped when the master has none.
void AddBody(TCustomSQLExec* aExec, TPkgData& aMaster, bool aTargetHasBody, TDbOperation aOperation) {
    if (!aMaster.Body().empty())
        AddPackage(aExec, aMaster.BodyDef(), aMaster.ObjName(), aOperation);
    else if (aTargetHasBody)
        AddPackage(aExec, "DROP PACKAGE BODY " + aMaster.ObjFullName(), aMaster.ObjName(), odbDrop);
}

// The definition the target's package has at this point of the script.
std::string CurrentDef(TPkgData& aTarget) {
    return aTarget.CurrentDefinition().empty() ? aTarget.Def() : aTarget.CurrentDefinition();
}

// The comments on aMaster and on its routines and their parameters that the target's package
// lacks or holds otherwise, and those only the target's has (emptied). After the package was
// written (aWritten) every comment of the master's routines is written again: a header that is
// replaced may take its routines' comments with it. The target then holds the master's comments.
void UpdatePackageComments(TDBComparer& aComparer, TPkgData& aMaster, TPkgData* aTarget, bool aWritten,
                           TCompareGroup* aGroup) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!exec || !aComparer.CompareObjects.Contains(coDescription) ||
        aComparer.IBCompareOptions().UpdateDescriptionMode != udComment)
        return;
    const auto add = [&](const TPkgData::TCommentKey& aKey, const std::string& aText) {
        if (aGroup) aGroup->Enter();
        exec->Add(aMaster.CommentDef(aKey, aText), stStatement, aMaster.ObjName(), dboPackage, odbAlter);
    };
    if (aMaster.Description() != (aTarget ? aTarget->Description() : std::string())) add({}, aMaster.Description());
    for (const auto& [key, text] : aMaster.RoutineComments) {
        const auto had = aTarget ? aTarget->RoutineComments.find(key) : aMaster.RoutineComments.end();
        if (aWritten || !aTarget || had == aTarget->RoutineComments.end() || had->second != text) add(key, text);
    }
    if (!aTarget) return;
    if (!aWritten)
        for (const auto& [key, text] : aTarget->RoutineComments)
            if (!aMaster.RoutineComments.contains(key)) add(key, "");
    aTarget->RoutineComments = aMaster.RoutineComments;
    aTarget->SetDescription(aMaster.Description());
}

}  // namespace

bool UpdatePackage(TDBComparer& aComparer, TPkgData& aMaster, TCompareGroup* aGroup) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (aMaster.CompExclude) return false;
    auto* target = dynamic_cast<TPkgData*>(aMaster.RefObj());
    // A package that a cascade dropped from the target is created again whole.
    if (!target || !target->ObjCreated()) {
        if (aMaster.ObjCreated()) return false;
        if (aGroup) aGroup->Enter();
        AddPackage(exec, aMaster.HeaderDef(), aMaster.ObjName(), odbCreate);
        AddBody(exec, aMaster, false, odbCreate);
        UpdatePackageComments(aComparer, aMaster, nullptr, true, aGroup);
        aMaster.SetObjCreated(true);
        if (target) target->SetCurrentDefinition(aMaster.Def());
        return true;
    }
    const std::string current = CurrentDef(*target);
    if (current == aMaster.Def()) {
        UpdatePackageComments(aComparer, aMaster, target, false, aGroup);
        return false;
    }
    if (aGroup) aGroup->Enter();
    if (target->HeaderDef() != aMaster.HeaderDef()) {
        // The header's routines are what others call: they stop calling them until it is replaced.
        for (int i = 0; i < target->UseIn().Count(); ++i) {
            TDependObj* link = target->UseIn().Items(i);
            if (!link->Obj || !link->Obj->ObjCreated()) continue;
            if (dynamic_cast<TViwData*>(link->Obj))
                link->Obj->DropDependDef();
            else
                EmptyUserBody(*link->Obj);
            link->Active = false;
        }
        AddPackage(exec, aMaster.HeaderDef(), aMaster.ObjName(), odbAlter);
        AddBody(exec, aMaster, !target->Body().empty(), odbAlter);
    } else {
        AddBody(exec, aMaster, !target->Body().empty(), odbAlter);
    }
    target->SetCurrentDefinition(aMaster.Def());
    UpdatePackageComments(aComparer, aMaster, target, true, aGroup);
    return true;
}

void RestoreUsersOfPackages(TDBComparer& aComparer, TCompareGroup* aGroup) {
    TObjs* master = aComparer.MObjs();
    if (!master) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    for (TDbObj* obj : master->Trg) {
        auto* m = dynamic_cast<TTrgData*>(obj);
        auto* t = m ? dynamic_cast<TTrgData*>(m->RefObj()) : nullptr;
        if (!aComparer.CompareObjects.Contains(coTrigger)) break;
        if (!t || m->CompExclude || !t->ObjCreated() || !t->HasEmptyBody() || m->HasEmptyBody()) continue;
        if (aGroup) aGroup->Enter();
        if (exec) exec->Add(m->AlterDef(), stTrigger, m->ObjName(), dboTrigger, odbRestore);
        t->SetBody(m->Body());
        t->SetCurrentDefinition(m->Def());
        m->SetRestoreBody(false);
    }
    if (!aComparer.CompareObjects.Contains(coView)) return;
    for (TDbObj* obj : master->Viw) {
        auto* view = dynamic_cast<TViwData*>(obj);
        if (!view || view->CompExclude || view->ObjCreated()) continue;
        if (aGroup) aGroup->Enter();
        view->CreateDependDef();
        view->SetReCreate(false);
    }
}

void DropPackages(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    TObjs* target = aComparer.TObjs();
    if (!master || !target) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Drop package... */");
    for (TDbObj* obj : target->Pkg) {
        if (obj->CompExclude || master->Pkg.Contains(obj->ObjName()) || !obj->ObjCreated()) continue;
        group.Enter();
        obj->DropDependDef();
    }
    group.Close();
}

void AlterPackages(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    if (!master || !aComparer.TObjs()) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Alter package... */");
    for (TDbObj* obj : master->Pkg) {
        auto* package = dynamic_cast<TPkgData*>(obj);
        if (package && package->RefObj()) UpdatePackage(aComparer, *package, &group);
    }
    RestoreProcedureBodies(aComparer, &group);
    RestoreUsersOfPackages(aComparer, &group);
    group.Close();
}

void CreatePackages(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    TObjs* target = aComparer.TObjs();
    if (!master || !target) return;
    TCompareGroup group(aComparer.SQLExec(), "/* Create package... */");
    for (TDbObj* obj : master->Pkg) {
        auto* package = dynamic_cast<TPkgData*>(obj);
        if (!package || package->CompExclude || target->Pkg.Contains(package->ObjName()) || package->ObjCreated()) continue;
        UpdatePackage(aComparer, *package, &group);
    }
    // Whoever a dropped package's users were, they get their master body back now.
    RestoreProcedureBodies(aComparer, &group);
    RestoreUsersOfPackages(aComparer, &group);
    group.Close();
}

}  // namespace qor
