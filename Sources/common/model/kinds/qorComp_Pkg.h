// A package: its header text in HeaderBody, its body text in Body.
#pragma once

#include "qorDbObj.h"

namespace qor {

class TPkgData : public TDbObj {
public:
    explicit TPkgData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TPkgData"; }
    // The header, then (when there is one) the body, as a script with "^" between them.
    std::string Def() override;
    std::string DropDef() override;
    // CREATE OR ALTER PACKAGE with the header.
    std::string HeaderDef();
    // RECREATE PACKAGE BODY with the body.
    std::string BodyDef();

    std::string HeaderBody;
    bool ParseBody = false;  // the script parser reads a package body rather than a header
};

}  // namespace qor
