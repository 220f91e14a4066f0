// An exception with its message.
#pragma once

#include "qorDbObj.h"

namespace qor {

class TExcData : public TDbObj {
public:
    explicit TExcData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TExcData"; }
    std::string Def() override;
    // The message changes in place.
    std::string AlterDef() override;
    // The grants on the exception went with it.
    void DoAfterDrop() override;

    std::string Msg;
    bool Compare = false;
};

}  // namespace qor
