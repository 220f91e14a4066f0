/*
 * Creates a function object with an owned return-value column record.
 */
#include "qorComp_Udf.h"

namespace qor {

TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs, this)) {
    SetObjType(dboFunction);
}

}  // namespace qor
