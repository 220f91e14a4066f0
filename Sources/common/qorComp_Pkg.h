// A package: its header text in HeaderBody, its body text in Body.
#pragma once

#include "qorDbObj.h"

namespace qor {

class TPkgData : public TDbObj {
public:
    explicit TPkgData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TPkgData"; }

    std::string HeaderBody;
    bool ParseBody = false;  // the script parser reads a package body rather than a header
};

}  // namespace qor
