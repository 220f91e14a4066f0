// A stored procedure, or a PSQL function when Func is set. Procedures survive a drop of what they
// use by having their body replaced by an empty one; RestoreBody marks that the full body still
// has to be written back.
#pragma once

#include "qorComp_Fld.h"

namespace qor {

class TPrcData : public TDbObj {
public:
    explicit TPrcData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TPrcData"; }
    std::string GetCaption() override;
    std::string Def() override;
    std::string DropDef() override;
    std::string AlterDef() override;
    // Computed columns that call the function go before it.
    void DoBeforeDrop() override;
    // The views the body reads exist, in the master's version, before the body is written.
    void DoBeforeCreate() override;

    // The parameter list and the RETURNS clause.
    std::string ParamDef();
    // The body that uses nothing (the leading blank is part of it).
    std::string EmptyBody() const;
    bool HasEmptyBody() const;
    // False for a routine whose source the catalogue does not hold (a vendor may strip it to
    // hide the code): its body cannot be written, only its parameter list.
    bool SourceStored() const;
    std::string EmptyDef();
    std::string AlterEmptyDef();
    // Replaces the body by the empty one (when the procedure exists and is not empty yet), marks
    // the master's procedure for a later restore and, with aGenSQL, adds the ALTER that empties it.
    void AssignEmptyBody(bool aGenSQL);
    void ClearParams();

    bool RestoreBody() const { return fRestoreBody; }
    // Also sets the twin's flag.
    void SetRestoreBody(bool aValue);

    std::string SourceBody;
    TFldList Params;   // input parameters in order
    TFldList Returns;  // output parameters; a function's return value
    bool Func = false;

private:
    std::string Routine(const char* aVerb, const std::string& aBody);
    bool fRestoreBody = false;
};

}  // namespace qor
