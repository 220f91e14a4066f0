// An index that does not back a constraint.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TIdxData : public TDbObj {
public:
    explicit TIdxData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TIdxData"; }

    bool Unique = false;
    bool Desc = false;
    std::string TblName;
    TFldList Flds;  // indexed column names; an attached record with IndexSortType 2 is descending
    bool Active = true;
    int SegmentCount = 0;
};

}  // namespace qor
