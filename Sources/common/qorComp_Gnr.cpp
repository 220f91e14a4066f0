/*
 * Constructs a generator object and sets its kind to dboGenerator.
 */
#include "qorComp_Gnr.h"

namespace qor {

TGnrData::TGnrData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboGenerator); }

}  // namespace qor
