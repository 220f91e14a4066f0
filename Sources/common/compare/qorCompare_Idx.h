// The comparison steps of indices over a paired master and target collection: target-only
// indices are dropped, missing master indices created (inactive ones set inactive afterwards),
// and paired indices re-created when their text differs or switched when only activation does.
#pragma once

#include "qorTypes.h"

namespace qor {

class TObjs;

void DropIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);
void CreateIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);
void AlterIndices(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);

}  // namespace qor
