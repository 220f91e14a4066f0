// A role (Firebird roles are always usrRol; logins and users belong to other dialects).
#pragma once

#include "qorDbObj.h"

namespace qor {

enum TUserType : int { usrRol, usrLgn, usrUsr };

class TRolData : public TDbObj {
public:
    explicit TRolData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TRolData"; }
    // "Role: " + name ("Login: ", "User: " for the other types).
    std::string GetObjKeyDef() override;
    // CREATE ROLE, after a comment line naming the owner when known.
    std::string Def() override;
    std::string DropDef() override;

    std::string OwnName;
    int IsAppRole = 0;
    std::string LoginName;
    TUserType UserType = usrRol;
};

}  // namespace qor
