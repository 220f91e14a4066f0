// A role (Firebird roles are always usrRol; logins and users belong to other dialects).
#pragma once

#include "qorDbObj.h"

#include <string>
#include <vector>

namespace qor {

enum TUserType : int { usrRol, usrLgn, usrUsr };

class TRolData : public TDbObj {
public:
    explicit TRolData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TRolData"; }
    // "Role: " + name ("Login: ", "User: " for the other types).
    std::string GetObjKeyDef() override;
    // CREATE ROLE, after a comment line naming the owner when known; with its system privileges
    // for a Firebird 4 or later server.
    std::string Def() override;
    std::string DropDef() override;
    // "SET SYSTEM PRIVILEGES TO ..." or "DROP SYSTEM PRIVILEGES": what ALTER ROLE says to give the
    // role aPrivileges.
    static std::string SystemPrivilegesClause(const std::string& aPrivileges);
    // The names of the privileges a mask of RDB$ROLES.RDB$SYSTEM_PRIVILEGES holds, in the order of
    // their bits ("USER_MANAGEMENT, READ_RAW_PAGES"); bit n of byte n / 8 is privilege n, from 1.
    // Bits without a known name are left out.
    static std::string SystemPrivilegeNames(const std::string& aMask);
    // The mask of the privileges named (upper case); unknown names are left out.
    static std::string SystemPrivilegeMask(const std::vector<std::string>& aNames);

    std::string OwnName;
    int IsAppRole = 0;
    std::string LoginName;
    TUserType UserType = usrRol;
    std::string SystemPrivileges;  // Firebird 4: as SystemPrivilegeNames gives them; empty for none
};

}  // namespace qor
