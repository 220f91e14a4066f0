// A user domain: a named type whose type, default, NOT NULL, CHECK and collation are held in one
// unnamed TFldData owned by the domain. Dropping or changing a domain first drops or empties
// what uses it (other domains, views, columns and their dependents).
#pragma once

#include "qorComp_Fld.h"

#include <memory>

namespace qor {

class TDBComparer;

class TDmnData : public TDbObj {
public:
    explicit TDmnData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TDmnData"; }

    std::string GetCaption() override;
    // "CREATE DOMAIN " + quoted name + " AS " + the type clause.
    std::string Def() override;
    void DoBeforeDrop() override;
    void DoBeforeCreate() override;

    // The domain lets go of what its CHECK reads, which is about to be dropped: the check goes
    // (ALTER DOMAIN ... DROP CONSTRAINT), the domain and its columns stay.
    void DropCheck();

    // The type clause of the domain's type record.
    std::string TypeDef() { return fData->TypeDef(); }
    TFldData* Data() const { return fData.get(); }

private:
    std::unique_ptr<TFldData> fData;  // OwnObj is the domain; no name
};

// Brings target domain aTarget to the master's definition aMaster: ALTER DOMAIN where the
// server can, system-table updates on servers that allow them, a refusal comment and a warning
// line where neither can.
void CompareDomain(TDBComparer& aComparer, TDmnData* aMaster, TDmnData* aTarget);

}  // namespace qor
