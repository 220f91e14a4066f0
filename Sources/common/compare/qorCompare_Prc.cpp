// The procedure steps. New procedures are created with an empty body and get their full body once
// everything they use exists; procedures that call something about to change are emptied first and
// restored after; a procedure whose parameter list changes while others call it is first altered
// to the new parameters with an empty body.
#include "qorCompare_Prc.h"

#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorCompareGroup.h"
#include "qorCompareSteps.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

namespace qor {

namespace {

TPrcData* AsPrc(TDbObj* aObj) { return dynamic_cast<TPrcData*>(aObj); }

void Comment(TCustomSQLExec* aExec, const TDbObj& aObj, const std::string& aText) {
    if (aExec) aExec->AddComment(aObj.GenComment(aText));
}

void AddProcedure(TCustomSQLExec* aExec, const std::string& aText, const std::string& aName, TDbOperation aOperation) {
    if (aExec) aExec->Add(aText, stProcedure, aName, dboProcedure, aOperation);
}

// aMaster's full text, as an ALTER; a routine whose source the master does not store has no
// text to write: the script says so by name, and so does the warning, and the target keeps what
// it has. False when nothing was written.
bool AlterToMasterBody(TDBComparer& aComparer, TPrcData& aMaster, TDbOperation aOperation) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (aMaster.SourceStored()) {
        AddProcedure(exec, aMaster.AlterDef(), aMaster.ObjName(), aOperation);
        return true;
    }
    const std::string text = std::string(aMaster.Func ? "Function " : "Procedure ") +
                             aComparer.QuoteIdent(aMaster.ObjName()) +
                             ": its source is not stored in the master database; its body cannot be written";
    aComparer.AddUnmendedDifference(text);
    return false;
}

// The descriptions of every parameter and return that has one.
void DescribeParams(TCustomSQLExec* aExec, TPrcData& aPrc) {
    for (const TFldList* params : {&aPrc.Params, &aPrc.Returns})
        for (const auto& param : *params)
            if (param.Obj && !param.Obj->Description().empty()) AddDescription(aExec, param.Obj.get());
}

// The descriptions of the procedure, its parameters and returns that differ from the twin's; the
// twin takes them over, so that the second call of the step does not write them again.
void DescribeChanges(TCustomSQLExec* aExec, TPrcData& aMaster, TPrcData& aTwin) {
    if (aMaster.Description() != aTwin.Description()) {
        AddDescription(aExec, &aMaster);
        aTwin.SetDescription(aMaster.Description());
    }
    auto changed = [aExec](const TFldList& aOwn, const TFldList& aOther) {
        for (const auto& param : aOwn) {
            TFldData* other = param.Obj ? aOther.Find(param.Name) : nullptr;
            if (!other || param.Obj->Description() == other->Description()) continue;
            AddDescription(aExec, param.Obj.get());
            other->SetDescription(param.Obj->Description());
        }
    };
    changed(aMaster.Params, aTwin.Params);
    changed(aMaster.Returns, aTwin.Returns);
}

// A trigger kept with an empty body; the master's twin gets its body back later.
bool EmptyTrigger(TTrgData& aTrg) {
    if (!aTrg.ObjCreated() || aTrg.HasEmptyBody()) return false;
    aTrg.AssignEmptyBody();
    aTrg.SetCurrentDefinition(aTrg.Def());
    return true;
}

// The parameter list differs and the target has not been given the master's yet.
bool ParamsChange(TPrcData& aMaster, TPrcData& aTarget) {
    return aMaster.ParamDef() != aTarget.ParamDef() && aMaster.CurrentDefinition() != aTarget.CurrentDefinition() &&
           aTarget.CurrentDefinition() != aMaster.EmptyDef();
}

// The users of aTarget, whose parameter list is about to change: procedures and triggers are
// emptied; views are dropped (the server refuses to take away an output a view reads) and the
// view step creates them again.
void ClearUsersForParamChange(TDBComparer& aComparer, TPrcData& aTarget) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    for (int i = 0; i < aTarget.UseIn().Count(); ++i) {
        TDependObj* link = aTarget.UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (!link->Active || !user) continue;
        if (auto* prc = AsPrc(user)) {
            if (prc->HasEmptyBody()) continue;
            Comment(exec, *prc, " Empty " + prc->ObjName() + " for " + aTarget.ObjName() + "(param list change) ");
            prc->AssignEmptyBody(true);
            prc->SetCurrentDefinition(prc->Def());
            link->Active = false;
        } else if (auto* trg = dynamic_cast<TTrgData*>(user)) {
            EmptyTrigger(*trg);
            link->Active = false;
        } else if (auto* view = dynamic_cast<TViwData*>(user);
                   view && view->ObjCreated() && aComparer.CompareObjects.Contains(coView)) {
            Comment(exec, *view, "Drop view " + view->ObjName() + " for " + aTarget.ObjName() + "(param list change)");
            view->DropDependDef();
            view->SetReCreate(true);
            link->Active = false;
        }
    }
}

// aTarget gets aMaster's parameter list with an empty body; the full body follows later.
void AlterToNewParams(TDBComparer& aComparer, TPrcData& aMaster, TPrcData& aTarget) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    Comment(exec, aMaster, "Alter empty procedure " + aMaster.ObjName() + " with new param-list");
    AddProcedure(exec, aMaster.AlterEmptyDef(), aMaster.ObjName(), odbEmpty);
    aTarget.AssignEmptyBody(false);
    aMaster.SetRestoreBody(true);
    aTarget.SetCurrentDefinition(aMaster.EmptyDef());
    if (aComparer.CompareObjects.Contains(coDescription)) DescribeParams(exec, aMaster);
}

}  // namespace

bool EmptyUserBody(TDbObj& aUser) {
    if (auto* prc = AsPrc(&aUser)) {
        if (!prc->ObjCreated() || prc->HasEmptyBody()) return false;
        prc->AssignEmptyBody(true);
        return true;
    }
    if (auto* trg = dynamic_cast<TTrgData*>(&aUser)) return EmptyTrigger(*trg);
    return false;
}

void CreateProcedures(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    if (!master || !aComparer.TObjs()) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    const bool describe = aComparer.CompareObjects.Contains(coDescription);
    TCompareGroup group(exec, "/* Create Procedure... */");
    for (TDbObj* obj : master->Prc) {
        TPrcData* prc = AsPrc(obj);
        if (!prc || prc->CompExclude || prc->RefObj() || prc->ObjCreated()) continue;
        group.Enter();
        // Created with its final parameter list, so that every body calling it can be written.
        AddProcedure(exec, prc->EmptyDef(), prc->ObjFullName(), odbEmptyCreate);
        prc->SetRestoreBody(true);
        prc->SetObjCreated(true);
        if (describe) {
            if (!prc->Description().empty()) AddDescription(exec, prc);
            DescribeParams(exec, *prc);
        }
    }
    group.Close();
    // A view is created or altered before the procedures get their new texts: a procedure that a
    // master view reads gets its new parameter list now, so that the view finds its outputs.
    for (TDbObj* obj : master->Prc) {
        TPrcData* m = AsPrc(obj);
        TPrcData* t = m ? AsPrc(m->RefObj()) : nullptr;
        if (!t || m->CompExclude || m->Func != t->Func || !ParamsChange(*m, *t)) continue;
        bool viewed = false;
        for (const auto& link : m->UseIn()) viewed = viewed || dynamic_cast<TViwData*>(link->Obj);
        if (!viewed) continue;
        ClearUsersForParamChange(aComparer, *t);
        AlterToNewParams(aComparer, *m, *t);
    }
}

void DropProcedures(TDBComparer& aComparer) {
    TObjs* target = aComparer.TObjs();
    if (!target || !aComparer.MObjs()) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    // A procedure about to go stops using anything first, so that nothing it calls is held by it.
    TCompareGroup emptied(exec, "/* Alter Procedure (Before Drop)... */");
    for (TDbObj* obj : target->Prc) {
        TPrcData* prc = AsPrc(obj);
        if (!prc || prc->RefObj()) continue;
        bool activeUse = false;
        for (const auto& link : prc->UseOf()) activeUse = activeUse || link->Active;
        if (!activeUse) continue;
        if (qorTrim(prc->CurrentDefinition()) != qorTrim(prc->EmptyDef()) && prc->ObjCreated() && !prc->HasEmptyBody()) {
            emptied.Enter();
            prc->AssignEmptyBody(true);
        }
        for (const auto& link : prc->UseOf()) link->Active = false;
    }
    emptied.Close();

    TCompareGroup dropped(exec, "/* Drop Procedure... */");
    for (TDbObj* obj : target->Prc) {
        if (obj->RefObj() || obj->CompExclude || !obj->ObjCreated()) continue;
        dropped.Enter();
        obj->DropDependDef();
    }
    dropped.Close();
}

void RestoreProcedureBodies(TDBComparer& aComparer, TCompareGroup* aGroup) {
    TObjs* master = aComparer.MObjs();
    if (!master) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    const bool describe = aComparer.CompareObjects.Contains(coDescription);
    for (TDbObj* obj : master->Prc) {
        TPrcData* m = AsPrc(obj);
        if (!m || m->CompExclude || !m->RestoreBody()) continue;
        TPrcData* t = AsPrc(m->RefObj());
        if (t && m->Def() == t->CurrentDefinition()) continue;
        if (aGroup) aGroup->Enter();
        Comment(exec, *m, "Restore proc. body: " + m->ObjName());
        const bool written = AlterToMasterBody(aComparer, *m, odbRestore);
        m->SetRestoreBody(false);
        if (t) t->SetCurrentDefinition(m->Def());
        if (describe && written) DescribeParams(exec, *m);
    }
}

void AlterProcedures(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    TObjs* target = aComparer.TObjs();
    if (!master || !target) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    const bool describe = aComparer.CompareObjects.Contains(coDescription);

    // 1. A procedure that turned into a function (or back) is dropped and created again; the
    //    users of a procedure whose parameter list changes are emptied first.
    for (TDbObj* obj : master->Prc) {
        TPrcData* m = AsPrc(obj);
        TPrcData* t = m ? AsPrc(m->RefObj()) : nullptr;
        if (!t || m->CompExclude) continue;
        if (m->Func != t->Func) {
            if (t->CurrentDefinition() == m->Def()) continue;  // swapped by the first call already
            t->DropDependDef();
            m->CreateDependDef();
            t->SetCurrentDefinition(m->Def());
            continue;
        }
        if (ParamsChange(*m, *t)) ClearUsersForParamChange(aComparer, *t);
    }

    // 2. A procedure that other procedures call gets its new parameter list first, with an empty body.
    for (TDbObj* obj : target->Prc) {
        TPrcData* t = AsPrc(obj);
        TPrcData* m = t ? AsPrc(t->RefObj()) : nullptr;
        if (!m || m->CompExclude || !ParamsChange(*m, *t)) continue;
        bool called = false;
        for (const auto& link : m->UseIn()) called = called || AsPrc(link->Obj);
        if (called) AlterToNewParams(aComparer, *m, *t);
    }

    // 3. Every changed procedure gets the master's text, after what it uses and what uses it is ready.
    TCompareGroup group(exec, "/* Alter Procedure... */");
    for (TDbObj* obj : master->Prc) {
        TPrcData* m = AsPrc(obj);
        if (!m || m->CompExclude) continue;
        TPrcData* t = AsPrc(m->RefObj());
        if (t && m->Def() == t->CurrentDefinition()) continue;
        if (t) {
            for (int i = 0; i < t->UseOf().Count(); ++i) {
                TPrcData* callee = AsPrc(t->UseOf().Items(i)->Obj);
                if (!callee) continue;
                TPrcData* mq = master->GetProcedure(callee->ObjName());
                TPrcData* tq = target->GetProcedure(callee->ObjName());
                if (!mq || !tq || mq->ParamDef() == tq->ParamDef() || t->HasEmptyBody()) continue;
                group.Enter();
                Comment(exec, *t, "Params list changed into " + aComparer.QuoteIdent(callee->ObjName()) + "... ");
                Comment(exec, *t, "Empty: " + t->ObjName());
                t->AssignEmptyBody(true);
                t->SetCurrentDefinition(t->Def());
            }
            for (int i = 0; i < t->UseIn().Count(); ++i) {
                TPrcData* caller = AsPrc(t->UseIn().Items(i)->Obj);
                TPrcData* tp = caller ? target->GetProcedure(caller->ObjKeyDef()) : nullptr;
                TPrcData* mp = tp ? master->GetProcedure(tp->ObjName()) : nullptr;
                if (!tp || !mp || tp->HasEmptyBody()) continue;
                group.Enter();
                Comment(exec, *tp, "empty dependent procedure body");
                Comment(exec, *tp, "Clear: " + tp->ObjName() + " for: " + m->ObjName());
                tp->AssignEmptyBody(true);
                tp->SetCurrentDefinition(tp->Def());
            }
        }
        for (int i = 0; i < m->UseOf().Count(); ++i) {
            TDependObj* link = m->UseOf().Items(i);
            TDbObj* used = link->Obj;
            // The package the body calls has the master's routines before the body is written,
            // whatever a cascade did with the link (the package may have been dropped on the way).
            if (auto* package = dynamic_cast<TPkgData*>(used)) {
                UpdatePackage(aComparer, *package, &group);
                continue;
            }
            if (!link->Active || !used) continue;
            if ((dynamic_cast<TViwData*>(used) || dynamic_cast<TTblData*>(used)) && !used->ObjCreated()) {
                group.Enter();
                used->CreateDependDef();
            } else if (TPrcData* mc = AsPrc(used)) {
                // A callee gets its new parameter list before the body that calls it; its own
                // body follows once what that body uses is ready.
                TPrcData* tc = target->GetProcedure(mc->ObjName());
                if (!tc || mc->Func != tc->Func || !ParamsChange(*mc, *tc)) continue;
                group.Enter();
                AlterToNewParams(aComparer, *mc, *tc);
            }
        }
        if (t && m->Def() != t->CurrentDefinition()) {
            group.Enter();
            m->DoBeforeCreate();
            Comment(exec, *m, "Alter (" + m->ObjName() + ")");
            const bool written = AlterToMasterBody(aComparer, *m, odbAlter);
            t->SetCurrentDefinition(m->Def());
            m->SetRestoreBody(false);
            m->SetObjCreated(true);
            // An altered procedure's parameters lose nothing, but their descriptions are written
            // again with it (a new one's were written when it was created).
            if (describe && written) DescribeParams(exec, *m);
        }
    }
    if (describe) {
        for (TDbObj* obj : master->Prc) {
            TPrcData* m = AsPrc(obj);
            TPrcData* t = m ? AsPrc(m->RefObj()) : nullptr;
            if (t && !m->CompExclude) DescribeChanges(exec, *m, *t);
        }
    }

    // 4. What is still empty gets its full body back.
    RestoreProcedureBodies(aComparer, &group);
    group.Close();
}

}  // namespace qor
