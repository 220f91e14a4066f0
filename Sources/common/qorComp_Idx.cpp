/*
 * Constructs an index object and sets its kind to dboIndex.
 */
#include "qorComp_Idx.h"

namespace qor {

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboIndex); }

}  // namespace qor
