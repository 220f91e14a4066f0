// A user-defined collation.
#pragma once

#include "qorDbObj.h"

namespace qor {

class TCltData : public TDbObj {
public:
    explicit TCltData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TCltData"; }

    std::string Charset;
    std::string BaseCollation;
    std::string ExtCollation;
    // A new collation starts without pad space and sensitive to both case and accents.
    bool PadSpace = false;
    bool CaseSensitive = true;
    bool AccentSensitive = true;
    std::string Attributes;
};

}  // namespace qor
