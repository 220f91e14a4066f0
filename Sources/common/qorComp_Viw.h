// A view with its columns (owned TFldData records, carrying names and descriptions only).
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TViwData : public TDbObj {
public:
    explicit TViwData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TViwData"; }
    std::string Def() override;
    std::string DropDef() override;

    // "(" + one quoted column name per line + ")"; empty without columns.
    std::string FldsSeq() const;
    // The view must be dropped and created again even if its definition is unchanged.
    bool ReCreate() const { return fReCreate; }
    void SetReCreate(bool aValue);

    TFldList Flds;
    TGrantPrivilegeSet Grant;

private:
    bool fReCreate = false;
};

}  // namespace qor
