// A generator (sequence). Firebird fills only the name, the description and the increment.
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TGnrData : public TDbObj {
public:
    explicit TGnrData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TGnrData"; }

    std::int64_t Value = 0;  // generators are 64-bit
    std::string MinValue;
    std::string MaxValue;
    std::string StartWith;
    std::string IncrementBy;
    std::string Cache = "20";
    std::string OwnedBy;
    bool NoCache = false;
    bool NoMinValue = true;
    bool NoMaxValue = true;
    bool Order = false;
    bool Cycle = false;
    bool Temporary = false;
};

}  // namespace qor
