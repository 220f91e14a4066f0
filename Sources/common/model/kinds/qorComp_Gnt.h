// One grant: privileges of one grantee on one object, optionally limited to columns and with grant
// (or admin) option; or a role membership. Grants are keyed and compared by their text.
#pragma once

#include "qorDbObj.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class TGntData : public TDbObj {
public:
    explicit TGntData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TGntData"; }
    // Def computed in SQL dialect 1, so that no identifier in it is quoted.
    std::string GetObjKeyDef() override;
    std::string Def() override;
    // REVOKE; for a grant with option only the option goes (REVOKE GRANT OPTION FOR).
    std::string DropDef() override;
    // REVOKE of the option alone, or of the privileges whole (which takes the option with them).
    std::string RevokeDef(bool aOptionOnly) const;
    // The same object, columns, grantee and grantor (whatever the privileges and the option).
    bool SameGrantee(const TGntData& aOther) const;
    // The privileges with ALL spelt out as the five table privileges.
    TGrantPrivilegeSet PlainPrivileges() const;
    // A grant of aPrivilege on the same object to the same grantee by the same grantor, without
    // columns or option.
    std::unique_ptr<TGntData> WithPrivileges(const TGrantPrivilegeSet& aPrivilege) const;

    std::string PrivilegeText() const;
    std::string GranteeText() const;
    // " GRANTED BY grantor", or nothing.
    std::string GrantorText() const;

    TGrantPrivilegeSet Privilege;
    std::string User;
    TDbObject GntUserType = dboUser;
    std::string GntObjName;
    TDbObject GntObjType = dboUnknown;
    // WITH GRANT OPTION (WITH ADMIN OPTION for a membership) when not 0: Firebird 3 stores the
    // admin option of a role membership as 2.
    int Option = 0;
    bool HasOption() const { return Option != 0; }
    std::vector<std::string> Flds;
    // GRANTED BY: the user who granted it, where that is not the owner of the object (a grant by
    // the owner names none, so that the user who runs the update stands for the master's owner).
    std::string Grantor;
    TCmpObjType CmpGrantType = coGrant;
};

// The server removes the grants on an object and to it when the object is dropped: the grants of
// both collections that name aName of kind aKind in either place no longer exist, so that
// RevokeGrants leaves them alone and CreateGrants grants the master's again once the object is back.
void ForgetGrantsOf(TCustomObjs* aObjs, const std::string& aName, TDbObject aKind);
// The same for a dropped table column: the server removes the privileges on that column only, so a
// target grant on more columns keeps the others; the master's grants naming it are granted again.
void ForgetGrantsOnColumn(TCustomObjs* aObjs, const std::string& aTable, const std::string& aColumn);

}  // namespace qor
