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

std::string TRolData::Def() {
    std::string text;
    if (!OwnName.empty()) text = GenComment("Role: " + ObjName() + ", Owner: " + OwnName) + "\r\n";
    return text + "CREATE ROLE " + ObjFullName();
}

std::string TRolData::DropDef() { return "DROP ROLE " + ObjFullName(); }

}  // namespace qor
