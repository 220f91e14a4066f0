// A table constraint: primary key, unique, foreign key or check. An unnamed one (catalogue name
// INTEG_...) has an empty ObjName and its catalogue name in SysName.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

enum TConstraintType : int { ctPKey, ctUnique, ctFKey, ctCheck, ctKey, ctDefault, ctNotNull, ctReferences };
enum TUDAction : int { udaNoAction, udaRestrict, udaCascade, udaDefault, udaNull };
enum TMatchAction : int { maSimple, maFull, maPartial };
using TConstraintTypeSet = TSet<TConstraintType>;

class TCtrData : public TDbObj {
public:
    explicit TCtrData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TCtrData"; }

    TConstraintType ctType() const { return fCtType; }
    // Also sets the kind (ctPKey gives dboPKey ...); ctKey and ctNotNull leave it.
    void SetCtType(TConstraintType aValue);
    const std::string& TblName() const { return fTblName; }
    void SetTblName(std::string aValue) { fTblName = std::move(aValue); }
    const std::string& RefTblName() const { return fRefTblName; }
    void SetRefTblName(std::string aValue) { fRefTblName = std::move(aValue); }

    TFldList Flds;     // constrained column names in order
    TFldList RefFlds;  // referenced column names of a foreign key
    TMatchAction Match = maSimple;
    TUDAction OnUpdate = udaNoAction;
    TUDAction OnDelete = udaNoAction;
    bool UsingDescIndex = false;
    std::string UsingIndex;

private:
    TConstraintType fCtType = ctFKey;
    std::string fTblName;
    std::string fRefTblName;
};

}  // namespace qor
