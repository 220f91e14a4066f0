// A table with its columns (owned TFldData records in table order): its CREATE and DROP texts and
// the cascades a table starts (triggers, indices, constraints, computed columns and views on it
// go before it; computed columns come after the plain ones when it is created).
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TDBComparer;

class TTblData : public TDbObj {
public:
    explicit TTblData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TTblData"; }

    // "CREATE [GLOBAL TEMPORARY ]TABLE name [EXTERNAL FILE ...](columns)[ ON COMMIT ...]".
    std::string Def() override;
    // Creates the table (without the computed columns that still wait for something), or, when
    // it exists, adds the computed columns whose dependencies exist now.
    void CreateDependDef() override;
    void DoBeforeDrop() override;
    void DoBeforeCreate() override;
    std::string DropDef() override;

    // Drops this table although the master has it (it must be created anew): dependents first,
    // through the same cascade as any drop, and every object that goes with the table (its
    // constraints, indices, triggers) is marked missing so that the later steps create it again.
    void DropForReCreate();
    // Creates every computed column that is not created yet.
    void CreateComputedFields();
    // Every view that uses the table is to be dropped and created again.
    void SetViewsReCreateFlag();
    bool HasIdentity() const;
    bool HasComputedColumns() const;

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
    bool LocalTemporary = false;  // LocalTemporary, Temporary: other dialects
    bool Temporary = false;
    TTblOnCommit TblOnCommit = tocUnknown;
    bool Published = false;  // Firebird 4: included in the database's publication (replication)

private:
    bool fSkipComputedDef = false;
    bool fUpdFldPos = false;
};

// The per-column comparison of paired tables (type, collation, BLOB, nullability, default).
void AlterTableFields(TDBComparer& aComparer);
// Flags the tables whose columns are the same but in another order.
void CheckFieldPositions(TDBComparer& aComparer);

}  // namespace qor
