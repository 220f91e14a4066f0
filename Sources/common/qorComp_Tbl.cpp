/*
 * Table object: builds DROP text from the full name and sets a column-position flag that is also
 * set on its twin.
 */
#include "qorComp_Tbl.h"

namespace qor {

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboTable); }

std::string TTblData::DropDef() { return "DROP TABLE " + ObjFullName(); }

void TTblData::SetUpdateFieldPosition(bool aValue) {
    fUpdFldPos = aValue;
    if (auto* twin = dynamic_cast<TTblData*>(RefObj())) twin->fUpdFldPos = true;
}

}  // namespace qor
