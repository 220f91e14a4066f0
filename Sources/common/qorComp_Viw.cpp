/*
 * View object. It builds CREATE text with an optional column list, and DROP text that is empty for
 * excluded views. It also mirrors the recreate flag onto its twin.
 */
#include "qorComp_Viw.h"

namespace qor {

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboView); }

std::string TViwData::FldsSeq() const {
    if (Flds.Empty()) return {};
    std::string text = "(";
    for (int i = 0; i < Flds.Count(); ++i) {
        // For columns A and B this gives "(", a newline, quoted A, a comma, a newline, quoted B,
        // then ")". No comma follows the last column.
        text += "\r\n" + QuoteIdent(Flds.Strings(i));
        if (i + 1 < Flds.Count()) text += ",";
    }
    return text + ")";
}

std::string TViwData::Def() { return "CREATE VIEW " + ObjFullName() + FldsSeq() + "\r\n AS \r\n" + Body(); }

std::string TViwData::DropDef() { return CompExclude ? std::string() : "DROP VIEW " + ObjFullName(); }

void TViwData::SetReCreate(bool aValue) {
    fReCreate = aValue;
    if (auto* twin = dynamic_cast<TViwData*>(RefObj()); twin && twin->fReCreate != aValue) twin->fReCreate = aValue;
}

}  // namespace qor
