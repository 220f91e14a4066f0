// One grant: privileges of one grantee on one object, optionally limited to columns and with grant
// (or admin) option; or a role membership. Grants are keyed and compared by their text.
#pragma once

#include "qorDbObj.h"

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
    std::string DropDef() override;

    std::string PrivilegeText() const;
    std::string GranteeText() const;

    TGrantPrivilegeSet Privilege;
    std::string User;
    TDbObject GntUserType = dboUser;
    std::string GntObjName;
    TDbObject GntObjType = dboUnknown;
    int Option = 0;  // 1: WITH GRANT OPTION (WITH ADMIN OPTION for a membership)
    std::vector<std::string> Flds;
    TCmpObjType CmpGrantType = coGrant;
};

}  // namespace qor
