// A user domain: a named type whose type, default, NOT NULL, CHECK and collation are held in one
// unnamed TFldData owned by the domain.
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TDmnData : public TDbObj {
public:
    explicit TDmnData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TDmnData"; }

    TFldData* Data() const { return fData.get(); }

private:
    std::unique_ptr<TFldData> fData;  // OwnObj is the domain; no name
};

}  // namespace qor
