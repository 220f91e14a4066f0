/*
 * Constructs an exception object and sets its kind to dboException.
 */
#include "qorComp_Exc.h"

namespace qor {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboException); }

}  // namespace qor
