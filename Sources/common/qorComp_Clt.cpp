/*
 * Constructs a collation object and sets its kind to dboCollation.
 */
#include "qorComp_Clt.h"

namespace qor {

TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboCollation); }

}  // namespace qor
