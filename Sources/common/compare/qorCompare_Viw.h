// The comparison steps of views over a paired master and target collection: target-only views
// are dropped, missing master views created, and paired views whose definition changed (or that
// must be re-created for a converted column) dropped and created again with what depends on them.
#pragma once

#include "qorTypes.h"

namespace qor {

class TObjs;

void DropViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);
void CreateViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);
void AlterViews(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);

}  // namespace qor
