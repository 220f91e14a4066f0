#include "qorComp_Pkg.h"

#include "qorUtils.h"

namespace qor {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboPackage); }

// The name is quoted like every other: a mixed-case name written bare would name another package.
// CREATE OR ALTER without SQL SECURITY gives the package the database's default again.
std::string TPkgData::HeaderDef() {
    const std::string security = SqlSecurityClause();
    return "CREATE OR ALTER PACKAGE " + ObjFullName() + (security.empty() ? "" : "\r\n" + security) + "\r\n    AS\r\n" +
           HeaderBody;
}

std::string TPkgData::BodyDef() { return "RECREATE PACKAGE BODY " + ObjFullName() + "\r\n    AS\r\n" + Body(); }

std::string TPkgData::Def() {
    std::string text = HeaderDef();
    if (!Body().empty()) text += "\r\n^\r\n\r\n" + BodyDef();
    return text;
}

std::string TPkgData::DropDef() { return "DROP PACKAGE " + ObjFullName(); }

std::string TPkgData::CommentDef(const TCommentKey& aKey, const std::string& aText) {
    std::string text = "COMMENT ON ";
    if (aKey.Word.empty()) {
        text += "PACKAGE " + ObjFullName();
    } else {
        text += aKey.Word + (aKey.Param.empty() ? " " : " PARAMETER ") + ObjFullName() + "." + QuoteIdent(aKey.Routine);
        if (!aKey.Param.empty()) text += "." + QuoteIdent(aKey.Param);
    }
    return text + " IS " + (aText.empty() ? std::string("NULL") : qorQuotedStr(aText, dbInterBase));
}

}  // namespace qor
