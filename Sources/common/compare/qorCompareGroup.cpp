/*
 * A TCompareGroup writes its heading through the statement list on the first Enter and, on Close,
 * an empty-line comment only when Enter ran and closing is wanted; DropUnpaired wraps its drops of
 * target objects without a twin in one such group.
 */
#include "qorCompareGroup.h"

#include "qorDbObj.h"
#include "qorObjList.h"
#include "qorSQLExec.h"

namespace qor {

TCompareGroup::TCompareGroup(TCustomSQLExec* aExec, std::string aHeading, bool aClosing)
    : fExec(aExec), fHeading(std::move(aHeading)), fClosing(aClosing) {}

void TCompareGroup::Close() {
    // Close clears fClosing, so a second Close writes no second empty line.
    if (fEntered && fClosing && fExec) fExec->AddComment("\r\n");
    fClosing = false;
}

bool TCompareGroup::Enter() {
    if (fEntered) return false;
    fEntered = true;
    if (fExec) fExec->AddComment(fHeading);
    return true;
}

void DropUnpaired(const TObjList& aList, TCustomSQLExec* aExec, const std::string& aHeading,
                  const std::function<void(TDbObj&)>& aAfterDrop) {
    TCompareGroup group(aExec, aHeading);
    for (TDbObj* obj : aList) {
        if (obj->CompExclude || obj->RefObj() || !obj->ObjCreated()) continue;
        group.Enter();
        obj->DropDependDef();
        if (aAfterDrop) aAfterDrop(*obj);
    }
    group.Close();
}

}  // namespace qor
