// An index that does not back a constraint: on columns (each ascending or descending) or on an
// expression (COMPUTED BY), unique or not, active or inactive.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TIdxData : public TDbObj {
public:
    explicit TIdxData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TIdxData"; }

    // "CREATE [UNIQUE ][DESC ]INDEX name ON table(columns)" or "... ON table COMPUTED BY(expr)",
    // followed by the condition of a partial index.
    std::string Def() override;
    // The server's metadata cache must forget the index: a reconnect follows the cascade.
    void DoBeforeDrop() override;

    // Destroys the column records and empties Flds and IncludeCols.
    void ClearFlds();
    // Each quoted column name, with " DESC" when its record has IndexSortType 2, joined by ", ".
    std::string FieldsSeq() const;

    bool Unique = false;
    bool Desc = false;
    std::string TblName;
    TFldList Flds;  // indexed column names; an attached record with IndexSortType 2 is descending
    bool Active = true;
    std::string Condition;  // Firebird 5: a partial index's condition as stored ("WHERE A > 0"); else empty
    int SegmentCount = 0;
    TFldList IncludeCols;  // other dialects; stays empty
};

}  // namespace qor
