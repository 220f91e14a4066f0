/*
 * Constructs a domain together with the one field record that holds its type, with the domain as
 * that record's owner, and sets its kind to dboDomain.
 */
#include "qorComp_Dmn.h"

namespace qor {

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs, this)) {
    SetObjType(dboDomain);
}

}  // namespace qor
