// A view with its columns (owned TFldData records, carrying names and descriptions only). A view
// is never altered in place: it is dropped and created again, and what hangs on it (other views,
// triggers on it, procedures, constraints, grants) is dropped or emptied first and restored after.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TViwData : public TDbObj {
public:
    explicit TViwData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TViwData"; }

    // "CREATE VIEW name" + FldsSeq + CR LF + " AS " + CR LF + the SELECT text.
    std::string Def() override;
    // Creates the view (after the views it reads, replacing those whose definition changed), then
    // its triggers with empty bodies; no description here, the view steps add those.
    void CreateDependDef() override;
    // Users are emptied (procedures, triggers) or dropped (constraints, views ...), and so are the
    // view's own triggers.
    void DoBeforeDrop() override;
    // The grants on the view are granted again once it is back.
    void DoAfterDrop() override;
    void DoBeforeCreate() override;
    // The links to the views and domains that use this view count again for later changes.
    void DoAfterCreate() override;
    std::string DropDef() override;

    // "(" + one quoted column name per line + ")"; empty without columns.
    std::string GetFlds() const;
    std::string FldsSeq() const { return GetFlds(); }
    // The view must be dropped and created again even if its definition is unchanged; setting it
    // also sets the twin's flag.
    bool ReCreate() const { return fReCreate; }
    void SetReCreate(bool aValue);

    TFldList Flds;
    TGrantPrivilegeSet Grant;

private:
    bool fReCreate = false;
};

}  // namespace qor
