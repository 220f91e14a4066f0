// A table with its columns (owned TFldData records in table order).
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TTblData : public TDbObj {
public:
    explicit TTblData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TTblData"; }
    std::string DropDef() override;

    // While set, the CREATE text and the create cascade leave the computed columns out.
    bool SkipComputedDef() const { return fSkipComputedDef; }
    void SetSkipComputedDef(bool aValue) { fSkipComputedDef = aValue; }
    // The column positions must be rewritten; setting it also flags the twin table.
    bool UpdateFieldPosition() const { return fUpdFldPos; }
    void SetUpdateFieldPosition(bool aValue);

    TFldList Flds;
    bool Exists = false;   // the table exists in both databases
    bool Compare = false;  // the table and all its columns are equal in both databases
    TGrantPrivilegeSet Grant;
    std::string ExternalFile;
    bool GlobalTemporary = false;
    TTblOnCommit TblOnCommit = tocUnknown;

private:
    bool fSkipComputedDef = false;
    bool fUpdFldPos = false;
};

}  // namespace qor
