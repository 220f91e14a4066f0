/*
 * Builds a package object and tags it with the package object type.
 */
#include "qorComp_Pkg.h"

namespace qor {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboPackage); }

}  // namespace qor
