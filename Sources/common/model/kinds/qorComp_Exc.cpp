/*
 * Exception objects: CREATE and ALTER EXCEPTION share the same name-and-quoted-message text, and a
 * drop also forgets the grants recorded on the exception.
 */
#include "qorComp_Exc.h"

#include "qorComp_Gnt.h"
#include "qorUtils.h"

namespace qor {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboException); }

std::string TExcData::Def() { return "CREATE EXCEPTION " + ObjFullName() + " " + qorQuotedStr(Msg, DatabaseType()); }

std::string TExcData::AlterDef() { return "ALTER EXCEPTION " + ObjFullName() + " " + qorQuotedStr(Msg, DatabaseType()); }

void TExcData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    ForgetGrantsOf(Objs(), ObjName(), dboException);
}

}  // namespace qor
