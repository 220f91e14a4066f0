// A generator (sequence). Firebird fills the name, the description, the start value and the
// increment (empty when 0 and 1, the defaults); the other options serve other dialects. A
// generator's current value belongs to the database it is in and is never part of a text.
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TGnrData : public TDbObj {
public:
    explicit TGnrData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TGnrData"; }
    std::string Def() override;
    // DROP GENERATOR; servers without it (InterBase 4 to 6) delete the catalogue row.
    std::string DropDef() override;
    // The grants on the generator went with it.
    void DoAfterDrop() override;

    // The largest value that the type holds stands for no limit.
    void SetMaxValue(const std::string& aValue);
    // A cache of 0 stands for no cache.
    void SetCache(const std::string& aValue);
    void SetNoCache(bool aValue);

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
