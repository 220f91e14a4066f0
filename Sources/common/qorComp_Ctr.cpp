#include "qorComp_Ctr.h"

namespace qor {

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    // The type first, the kind afterwards: a new constraint is a foreign key of kind dboConstraint.
    SetCtType(ctFKey);
    SetObjType(dboConstraint);
}

void TCtrData::SetCtType(TConstraintType aValue) {
    fCtType = aValue;
    switch (aValue) {
        case ctPKey: SetObjType(dboPKey); break;
        case ctUnique: SetObjType(dboUnique); break;
        case ctFKey: SetObjType(dboFKey); break;
        case ctCheck: SetObjType(dboCheck); break;
        case ctDefault: SetObjType(dboDefault); break;
        case ctReferences: SetObjType(dboReferences); break;
        case ctKey:
        case ctNotNull: break;
    }
}

}  // namespace qor
