/*
 * Generates CREATE, ALTER and DROP text for procedures and PSQL functions, and manages the empty
 * body that lets them outlive what they use. Def, AlterDef, EmptyDef and AlterEmptyDef all go
 * through Routine, which joins the verb, kind, name, ParamDef and SQL SECURITY clause with a body.
 * AssignEmptyBody puts EmptyBody in place and flags the master's procedure through SetRestoreBody,
 * which also sets the twin's flag. DoBeforeDrop drops the computed columns that depend on the
 * routine first, and DoBeforeCreate brings the views that the routine reads to the master's
 * definition.
 */
#include "qorComp_Prc.h"

#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

namespace qor {

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboProcedure); }

std::string TPrcData::GetCaption() { return ObjKeyDef(); }

std::string TPrcData::ParamDef() {
    // With no inputs and no outputs, Routine writes the name straight before the security clause
    // or AS.
    if (Params.Empty() && Returns.Empty()) return {};
    auto joined = [](const TFldList& aList) {
        std::string text;
        for (int i = 0; i < aList.Count(); ++i) {
            if (i > 0) text += ",\r\n";
            TFldData* param = aList.Objects(i);
            text += param->Def();
            // Each parameter's own Def, with DETERMINISTIC appended when its record carries that
            // flag.
            if (param->FncDeterministic) text += " DETERMINISTIC";
        }
        return text;
    };
    std::string text;
    if (!Params.Empty()) text += "(" + joined(Params) + ")\r\n";
    if (!Returns.Empty()) {
        text += " RETURNS";
        // A function gives " RETURNS type", and a procedure gives " RETURNS(a INTEGER,\r\nb
        // INTEGER)".
        text += Func ? " " + joined(Returns) : "(" + joined(Returns) + ")";
        text += "\r\n";
    }
    return text;
}

std::string TPrcData::Routine(const char* aVerb, const std::string& aBody) {
    std::string text = std::string(aVerb) + (Func ? " FUNCTION " : " PROCEDURE ") + ObjFullName() + ParamDef();
    // An ALTER without the clause gives the routine the database's default again: it is written
    // with every text of the routine.
    if (const std::string security = SqlSecurityClause(); !security.empty()) text += " " + security + "\r\n";
    return text + " AS\r\n" + aBody;
}

std::string TPrcData::Def() { return Routine("CREATE", Body()); }

std::string TPrcData::AlterDef() { return Routine("ALTER", Body()); }

std::string TPrcData::DropDef() {
    // A routine that is excluded from the comparison produces no drop text; EmptyDef returns
    // nothing for it in the same way.
    if (CompExclude) return {};
    return (Func ? "DROP FUNCTION " : "DROP PROCEDURE ") + ObjFullName();
}

std::string TPrcData::EmptyBody() const {
    if (Func) return " BEGIN RETURN NULL; END";
    // A procedure with output parameters gets SUSPEND, and one without gets EXIT.
    return Returns.Empty() ? " BEGIN EXIT; END" : " BEGIN SUSPEND; END";
}

// Both sides are trimmed, so the leading blank and any surrounding whitespace do not affect the
// match.
bool TPrcData::HasEmptyBody() const { return qorTrim(Body()) == qorTrim(EmptyBody()); }

bool TPrcData::SourceStored() const { return !qorTrim(Body()).empty(); }

std::string TPrcData::EmptyDef() { return CompExclude ? std::string() : Routine("CREATE", EmptyBody()); }

std::string TPrcData::AlterEmptyDef() { return Routine("ALTER", EmptyBody()); }

void TPrcData::AssignEmptyBody(bool aGenSQL) {
    // The early return means that a repeated call adds no second ALTER.
    if (!ObjCreated() || HasEmptyBody()) return;
    AssignBodyText(EmptyBody());
    SetLinksActive(UseOf(), false);  // the empty body uses nothing
    // The master's procedure of the same name is flagged, so that its full body is written back
    // later.
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (auto* masterPrc = dynamic_cast<TPrcData*>(master->Prc.Find(ObjName()))) masterPrc->SetRestoreBody(true);
    if (aGenSQL) {
        AddStatement(AlterDef(), stProcedure, ObjName(), dboProcedure, odbEmpty);
        // The emptied routine's Def becomes the current definition, so later comparisons see the
        // empty body.
        SetCurrentDefinition(Def());
    }
}

void TPrcData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    // Only active links are looked at; each one handled is deactivated so that a later pass skips
    // it.
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        if (!link->Active) continue;
        if (auto* fld = dynamic_cast<TFldData*>(link->Obj); fld && fld->Computed()) {
            fld->DropDependDef();
            link->Active = false;
        } else if (link->Obj && link->Obj->ObjType() == dboTable && !link->ObjField.empty()) {
            const auto* objs = dynamic_cast<const TObjs*>(Objs());
            if (TFldData* column = objs ? objs->GetTableField(link->Obj->ObjName(), link->ObjField) : nullptr;
                column && column->Computed()) {
                column->DropDependDef();
                link->Active = false;
            }
        }
    }
}

void TPrcData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    TCustomSQLExec* exec = SQLExec();
    auto comment = [&](const std::string& aText) {
        if (exec) exec->AddComment(GenComment(aText));
    };
    TCustomObjs* masterObjs = Objs() ? Objs()->ObjsMaster() : nullptr;
    TCustomObjs* targetObjs = Objs() ? Objs()->ObjsTarget() : nullptr;
    for (int i = 0; i < UseOf().Count(); ++i) {
        // Only links to views are handled; a view not yet created is created first.
        auto* view = dynamic_cast<TViwData*>(UseOf().Items(i)->Obj);
        if (!view) continue;
        if (!view->ObjCreated()) {
            comment("Create view: " + view->ObjName() + " for procedure: " + ObjName());
            view->CreateDependDef();
        }
        auto* masterView = masterObjs ? dynamic_cast<TViwData*>(masterObjs->Viw.Find(view->ObjName())) : nullptr;
        auto* targetView = targetObjs ? dynamic_cast<TViwData*>(targetObjs->Viw.Find(view->ObjName())) : nullptr;
        // Nothing is altered when either collection lacks the view or when both definitions
        // already match.
        if (!masterView || !targetView || masterView->CurrentDefinition() == targetView->CurrentDefinition()) continue;
        const std::string names = view->ObjName() + " for procedure: " + ObjName();
        comment("Alter view (drop/create): " + names);
        comment("Alter view (drop): " + names);
        // The target's view is dropped before the master's is created, and the target then records
        // the master's definition so that later checks find them equal.
        targetView->DropDependDef();
        comment("Alter view (create): " + names);
        masterView->CreateDependDef();
        targetView->SetCurrentDefinition(masterView->CurrentDefinition());
    }
}

void TPrcData::ClearParams() {
    Params.Clear();
    Returns.Clear();
}

void TPrcData::SetRestoreBody(bool aValue) {
    fRestoreBody = aValue;
    // The flag is kept the same on the RefObj twin when that twin is a procedure.
    if (auto* twin = dynamic_cast<TPrcData*>(RefObj())) twin->fRestoreBody = aValue;
}

}  // namespace qor
