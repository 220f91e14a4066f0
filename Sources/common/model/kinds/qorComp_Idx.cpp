/*
 * Builds the CREATE INDEX text and prepares an index for dropping. Def uses the FieldsSeq column
 * list, or the COMPUTED BY expression held in Body when that is not empty, and adds the condition
 * of a partial index on a new line.
 */
#include "qorComp_Idx.h"

#include "qorSQLExec.h"

namespace qor {

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboIndex); }

void TIdxData::ClearFlds() {
    Flds.Clear();
    IncludeCols.Clear();
}

std::string TIdxData::FieldsSeq() const {
    std::string text;
    for (const auto& fld : Flds) {
        if (!text.empty()) text += ", ";
        text += QuoteIdent(fld.Name);
        if (fld.Obj && fld.Obj->IndexSortType == 2) text += " DESC";
    }
    return text;
}

std::string TIdxData::Def() {
    std::string text = "CREATE ";
    if (Unique) text += "UNIQUE ";
    if (Desc) text += "DESC ";
    text += "INDEX " + ObjFullName() + " ON " + QuoteIdent(TblName);
    text += Body().empty() ? "(" + FieldsSeq() + ")" : " COMPUTED BY" + Body();
    return Condition.empty() ? text : text + "\r\n" + Condition;
}

void TIdxData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    // A reconnect is requested only on an InterBase database, and only when an executor exists.
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
}

}  // namespace qor
