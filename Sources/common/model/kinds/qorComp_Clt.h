// A user-defined collation.
#pragma once

#include "qorDbObj.h"

namespace qor {

class TCltData : public TDbObj {
public:
    explicit TCltData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TCltData"; }
    // CREATE COLLATION, one clause per line.
    std::string Def() override;

    // The specific attributes without COLL-VERSION, which the server adds to collations of the
    // ICU library by itself (and which a script therefore never names).
    std::string OwnAttributes() const;

    std::string Charset;
    std::string BaseCollation;
    std::string ExtCollation;
    bool PadSpace = false;
    bool CaseSensitive = true;
    bool AccentSensitive = true;
    std::string Attributes;
};

}  // namespace qor
