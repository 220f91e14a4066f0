// A table constraint: primary key, unique, foreign key or check. An unnamed one (catalogue name
// INTEG_...) has an empty ObjName and its catalogue name in SysName; it is filed and paired by its
// definition, so two unnamed constraints with the same text are one constraint.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

enum TConstraintType : int { ctPKey, ctUnique, ctFKey, ctCheck, ctKey, ctDefault, ctNotNull, ctReferences };
// udaNoAction: no action given (the server's default); udaExplicitNoAction: NO ACTION written out.
enum TUDAction : int { udaNoAction, udaRestrict, udaCascade, udaDefault, udaNull, udaExplicitNoAction };
enum TMatchAction : int { maSimple, maFull, maPartial };
using TConstraintTypeSet = TSet<TConstraintType>;

class TCtrData : public TDbObj {
public:
    explicit TCtrData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TCtrData"; }

    // The name, else SysName, else the definition.
    std::string GetCaption() override;
    // The name; an unnamed constraint is keyed by its definition without quoted identifiers.
    std::string GetObjKeyDef() override;
    // "ALTER TABLE <table> ADD " + ConstraintDef.
    std::string Def() override;
    // A primary or unique key first drops the foreign keys that reference it.
    void DoBeforeDrop() override;
    // The table and the columns the constraint needs are created first.
    void DoBeforeCreate() override;
    std::string DropDef() override;

    // The constraint clause: [CONSTRAINT name] PRIMARY KEY (...) / UNIQUE / FOREIGN KEY / CHECK.
    // aForField asks for the column-level form of other dialects; Firebird writes the same text.
    std::string ConstraintDef(bool aForField);
    // The quoted constrained (referenced) column names joined by ", ".
    std::string FieldsSeq() const;
    std::string RefFldsSeq() const;
    // Whether this foreign key references aKey (a primary or unique key): same table, and the
    // same columns, or none named when aKey is the primary key.
    bool References(const TCtrData& aKey) const;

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
    // A check's source as the catalogue stores it ("check (A > 0)"); empty when not known.
    std::string CheckSource;
    TUDAction OnUpdate = udaNoAction;
    TUDAction OnDelete = udaNoAction;
    bool UsingDescIndex = false;  // the supporting index is descending
    std::string UsingIndex;       // supporting index, when not the one the server would name

private:
    std::string UsingIndexDef() const;
    static std::string SeqOf(const TDbObj& aQuoter, const TFldList& aFlds);

    TConstraintType fCtType = ctFKey;
    std::string fTblName;
    std::string fRefTblName;
};

// The words of a referential action; empty for udaNoAction.
const char* qorUDActionWord(TUDAction aAction);

}  // namespace qor
