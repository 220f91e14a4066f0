/*
 * Builds role objects whose key text is prefixed Login, User or Role, depending on UserType.
 */
#include "qorComp_Rol.h"

namespace qor {

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboRole); }

std::string TRolData::GetObjKeyDef() {
    switch (UserType) {
        case usrLgn: return "Login: " + ObjName();
        case usrUsr: return "User: " + ObjName();
        case usrRol: break;
    }
    return "Role: " + ObjName();
}

}  // namespace qor
