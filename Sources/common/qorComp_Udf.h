// An external function declared from a library module.
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TUdfData : public TDbObj {
public:
    explicit TUdfData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TUdfData"; }

    TFldList PrmList;                  // arguments in order (records without keys)
    std::unique_ptr<TFldData> RtnFld;  // the return value
    std::string EntryPoint;
    std::string ModuleName;
    bool FreeIt = false;
};

}  // namespace qor
