/*
 * Trigger object. It builds DROP and ALTER text from the full name and can produce a definition
 * with a placeholder body put in temporarily. It finds its owner by name, looking among tables
 * first and then views, and it copies the restore flag onto its twin.
 */
#include "qorComp_Trg.h"

#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboTrigger); }

std::string TTrgData::DropDef() { return "DROP TRIGGER " + ObjFullName(); }

std::string TTrgData::AlterDef() { return "ALTER TRIGGER " + ObjFullName() + "\r\n" + Body(); }

std::string TTrgData::EmptyBody() const { return " AS Declare variable I integer;\r\nBEGIN I = 0; END"; }

bool TTrgData::HasEmptyBody() const { return qorTrim(Body()) == qorTrim(EmptyBody()); }

std::string TTrgData::EmptyDef() {
    std::string body = Body();
    // The real body is swapped out for the duration of Def and then put back, so the stored body
    // is left unchanged afterwards.
    AssignBodyText(EmptyBody());
    std::string def = Def();
    AssignBodyText(std::move(body));
    return def;
}

void TTrgData::SetOwnName(const std::string& aName) {
    // The lookup runs again only when the name changes or no owner was found. A name that matches
    // neither a table nor a view leaves OwnObj null.
    if (aName != fOwnName || !fOwnObj) {
        fOwnObj = nullptr;
        if (TCustomObjs* objs = Objs()) {
            fOwnObj = objs->Tbl.Find(aName);
            if (!fOwnObj) fOwnObj = objs->Viw.Find(aName);
        }
    }
    fOwnName = aName;
}

void TTrgData::SetRestoreBody(bool aValue) {
    fRestoreBody = aValue;
    if (auto* twin = dynamic_cast<TTrgData*>(RefObj())) twin->fRestoreBody = aValue;
}

}  // namespace qor
