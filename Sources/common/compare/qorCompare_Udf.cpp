// The external function steps. An external function cannot be altered: a changed one is dropped
// and declared again, after the bodies that call it are emptied and the views and computed columns
// that use it are dropped (their own steps, which run later, create them again).
#include "qorCompare_Prc.h"

#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorCompareGroup.h"
#include "qorCompareSteps.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"
#include "qorSQLExec.h"

namespace qor {

namespace {

// Writes nothing when there is no executor, so the steps below still empty or drop users but leave
// no header line.
void Comment(TCustomSQLExec* aExec, const std::string& aText) {
    if (aExec) aExec->AddComment(aText);
}

// Empties, or drops, what uses the function before it is dropped and declared again.
void ClearUsers(TObjs& aTarget, TUdfData& aFunction, TCustomSQLExec* aExec) {
    // Walks each dependency link of the target function; the user's twin in aTarget is looked up
    // by name, since the link may point at an object other than the one to change.
    for (int i = 0; i < aFunction.UseIn().Count(); ++i) {
        TDependObj* link = aFunction.UseIn().Items(i);
        TDbObj* user = link->Obj;
        if (!user) continue;
        if (dynamic_cast<TPrcData*>(user)) {
            // Only a target procedure that exists and still has a full body is emptied.
            if (TPrcData* prc = aTarget.GetProcedure(user->ObjName()); prc && prc->ObjCreated() && !prc->HasEmptyBody()) {
                Comment(aExec, "/* Empty dependent procedure body before Function Alter (Drop/Create) */");
                EmptyUserBody(*prc);
            }
            // The link is made inactive even when nothing was emptied, for example when the
            // procedure is absent or already empty.
            link->Active = false;
        } else if (dynamic_cast<TTrgData*>(user)) {
            if (TTrgData* trg = aTarget.GetTrigger(user->ObjName()); trg && trg->ObjCreated() && !trg->HasEmptyBody()) {
                Comment(aExec, "/* Empty dependent trigger body before Function Alter (Drop/Create) */");
                EmptyUserBody(*trg);
            }
            link->Active = false;
        } else if (dynamic_cast<TTblData*>(user)) {
            TFldData* column = aTarget.GetTableField(user->ObjName(), link->ObjField);
            if (column && column->Computed()) {
                Comment(aExec, "/* Drop Computed field before Function Alter (Drop/Create) */");
                column->DropDependDef();
            }
        } else if (auto* fld = dynamic_cast<TFldData*>(user)) {
            if (fld->Computed()) {
                Comment(aExec, fld->GenComment("drop calc-field for UDF alter"));
                fld->DropDependDef();
            } else if (TViwData* view = aTarget.GetView(fld->OwnName)) {
                Comment(aExec, fld->GenComment("drop view (field) for UDF alter"));
                view->DropDependDef();
                view->SetReCreate(true);
            }
        } else if (auto* view = dynamic_cast<TViwData*>(user)) {
            Comment(aExec, view->GenComment("drop view for UDF alter"));
            view->DropDependDef();
            view->SetReCreate(true);
        }
    }
}

}  // namespace

void DeclareFunctions(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    if (!master || !aComparer.TObjs()) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Declare UDF */");
    for (TDbObj* obj : master->Udf) {
        // Functions with a twin, or already declared (for example by another object's
        // dependencies), are skipped.
        if (obj->CompExclude || obj->RefObj() || obj->ObjCreated()) continue;
        // The group is entered before each declaration, so its header appears only when at least
        // one function is declared.
        group.Enter();
        obj->CreateDependDef();
        if (aComparer.CompareObjects.Contains(coDescription) && !obj->Description().empty()) AddDescription(exec, obj);
    }
    group.Close();
}

void AlterFunctions(TDBComparer& aComparer) {
    TObjs* master = aComparer.MObjs();
    TObjs* target = aComparer.TObjs();
    if (!master || !target) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Alter UDF(Drop/Declare) */");
    for (TDbObj* obj : master->Udf) {
        auto* m = dynamic_cast<TUdfData*>(obj);
        // A master object that is not a TUdfData gets no twin and is skipped.
        TUdfData* t = m ? target->GetFunction(m->ObjName()) : nullptr;
        if (!t || m->CompExclude) continue;
        // Any difference in the definition text forces, in order: clearing the users, dropping the
        // target function, then declaring the master's definition.
        if (m->Def() != t->Def()) {
            group.Enter();
            ClearUsers(*target, *t, exec);
            // Without an executor the users are still cleared, but no DROP or declaration is
            // written.
            if (exec) {
                exec->Add("DROP EXTERNAL FUNCTION " + aComparer.QuoteIdent(t->ObjName()), stStatement, t->ObjName(),
                          dboFunction, odbDrop);
                exec->Add(m->Def(), stStatement, m->ObjName(), dboFunction, odbCreate);
            }
        }
        // The description check runs whether or not the function was redefined; entering the group
        // again is needed when only the description differs.
        if (aComparer.CompareObjects.Contains(coDescription) && m->Description() != t->Description()) {
            group.Enter();
            AddDescription(exec, m);
        }
    }
    group.Close();
}

void DropFunctions(TDBComparer& aComparer) {
    TObjs* target = aComparer.TObjs();
    // Nothing is dropped unless both object sets are loaded.
    if (!target || !aComparer.MObjs()) return;
    DropUnpaired(target->Udf, aComparer.SQLExec(), "/* Drop UDF */");
}

}  // namespace qor
