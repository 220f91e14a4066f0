/*
 * Writes the DECLARE EXTERNAL FUNCTION text of an external function and runs its drop cascade.
 * Before a drop, the target views that read the function and the created computed columns that use
 * it are dropped, and their links are switched off. After the drop, the master's counterparts of
 * those views and columns are created again if they are not created yet.
 */
#include "qorComp_Udf.h"

#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

// The return value record is created together with the function, with this function passed to it,
// and is owned through RtnFld.
TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs, this)) {
    SetObjType(dboFunction);
}

namespace {

// An argument's type text. The server takes BY VALUE only on the return value, so an argument
// read with that mechanism is written without it.
std::string ArgumentDef(TFldData& aArg) {
    // The flag is put back after Def, so the argument record is left as it was.
    const bool byValue = aArg.FncByValue;
    aArg.FncByValue = false;
    std::string text = aArg.Def();
    aArg.FncByValue = byValue;
    return text;
}

TObjs* CollectionOf(TCustomObjs* aObjs, bool aMaster) {
    if (!aObjs) return nullptr;
    // The cast gives null when the collection is not a TObjs, and callers then skip their work.
    return dynamic_cast<TObjs*>(aMaster ? aObjs->ObjsMaster() : aObjs->ObjsTarget());
}

}  // namespace

std::string TUdfData::Def() {
    std::string text = "DECLARE EXTERNAL FUNCTION " + ObjFullName() + "\r\n";
    for (int i = 0; i < PrmList.Count(); ++i) {
        if (i > 0) text += ", ";
        // Arguments are joined by ", " on one line; CR LF follows only when there is at least one.
        if (TFldData* arg = PrmList.Objects(i)) text += ArgumentDef(*arg);
    }
    if (!PrmList.Empty()) text += "\r\n";
    text += "RETURNS " + RtnFld->Def();
    if (FreeIt) text += " FREE_IT";
    text += "\r\n";
    // Entry point and module name are quoted with the InterBase rule.
    return text + "ENTRY_POINT " + qorQuotedStr(EntryPoint, dbInterBase) + " MODULE_NAME " +
           qorQuotedStr(ModuleName, dbInterBase);
}

void TUdfData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    TObjs* target = CollectionOf(Objs(), false);
    for (int i = 0; i < UseIn().Count(); ++i) {
        TDependObj* link = UseIn().Items(i);
        auto* fld = dynamic_cast<TFldData*>(link->Obj);
        // A column owned by a target view means the whole view is dropped; switching the link off
        // keeps the same user from being dropped twice.
        if (fld && target && target->GetView(fld->OwnName)) {
            target->GetView(fld->OwnName)->DropDependDef();
            link->Active = false;
        } else if (fld && fld->Computed() && fld->ObjCreated()) {
            fld->DropDependDef();
            link->Active = false;
        } else if (dynamic_cast<TTblData*>(link->Obj) && !link->ObjField.empty() && target) {
            TFldData* column = target->GetTableField(link->Obj->ObjName(), link->ObjField);
            if (column && column->Computed() && column->ObjCreated()) {
                column->DropDependDef();
                link->Active = false;
            }
        }
    }
}

void TUdfData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    TObjs* master = CollectionOf(Objs(), true);
    if (!master) return;
    for (int i = 0; i < UseIn().Count(); ++i) {
        auto* fld = dynamic_cast<TFldData*>(UseIn().Items(i)->Obj);
        if (!fld) continue;
        // The master's view owning the column comes back first; for a computed column, the
        // master's table column with the same owner and name is created.
        if (TViwData* view = master->GetView(fld->OwnName); view && !view->ObjCreated()) view->CreateDependDef();
        if (!fld->Computed()) continue;
        if (TFldData* column = master->GetTableField(fld->OwnName, fld->ObjName()); column && !column->ObjCreated())
            column->CreateDependDef();
    }
}

}  // namespace qor
