// An external function declared from a library module. It cannot be altered: a changed one is
// dropped and declared again once what uses it is emptied or dropped.
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TUdfData : public TDbObj {
public:
    explicit TUdfData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TUdfData"; }
    // DECLARE EXTERNAL FUNCTION with arguments, RETURNS, entry point and module.
    std::string Def() override;
    // Views and computed columns that use the function go first.
    void DoBeforeDrop() override;
    // The master's views and computed columns that used it come back.
    void DoAfterDrop() override;

    TFldList PrmList;                  // arguments in order (records without keys)
    std::unique_ptr<TFldData> RtnFld;  // the return value
    std::string EntryPoint;
    std::string ModuleName;
    bool FreeIt = false;
};

}  // namespace qor
