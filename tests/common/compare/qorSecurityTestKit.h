// Builders for hand-built triggers and grants, filled as the catalogue fills them.
#pragma once

#include "qorObjsTestKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::testkit {

inline TTrgData* Trigger(TObjs& aObjs, const std::string& aName, const std::string& aOwner, std::int64_t aTyp,
                         const std::string& aBody = "AS BEGIN END") {
    TTrgData* trg = File<TTrgData>(aObjs, aName);
    trg->SetOwnName(aOwner);
    trg->Typ = aTyp;
    trg->SetBody(aBody);
    return trg;
}

// A grant filed (or merged) as the catalogue files it; its compare kind follows the grantee (or
// the role of a membership).
inline TGntData* Grant(TObjs& aObjs, TGrantPrivilegeSet aPrivileges, const std::string& aObject, TDbObject aObjectKind,
                       const std::string& aUser, TDbObject aUserKind = dboUser, int aOption = 0,
                       std::vector<std::string> aColumns = {}) {
    auto grant = std::make_unique<TGntData>(&aObjs);
    grant->Privilege = aPrivileges;
    grant->GntObjName = aObject;
    grant->GntObjType = aObjectKind;
    grant->User = aUser;
    grant->GntUserType = aUserKind;
    grant->Option = aOption;
    grant->Flds = std::move(aColumns);
    grant->CmpGrantType = aObjectKind == dboRole || aUserKind == dboRole ? coRoleGrant
                          : aUserKind == dboUser                        ? coUserGrant
                                                                        : coObjGrant;
    return aObjs.AddGrant(grant);
}

}  // namespace qor::testkit
