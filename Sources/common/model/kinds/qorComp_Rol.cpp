/*
 * Builds CREATE and DROP ROLE text, and converts between system privilege names and the byte mask
 * that holds them. kNames gives the name of each privilege by bit number. Slot 0 is null and is
 * never read, because both conversions start at bit 1. SystemPrivilegeMask and
 * SystemPrivilegeNames are inverses for known names, and Def uses the stored names in the clause
 * built by SystemPrivilegesClause.
 */
#include "qorComp_Rol.h"

#include "qorIBOptions.h"

#include <cstddef>
#include <iterator>

namespace qor {

namespace {

// The system privileges by bit: Firebird 5's list; Firebird 4 knows all but the last.
const char* const kNames[] = {nullptr,
                              "USER_MANAGEMENT",
                              "READ_RAW_PAGES",
                              "CREATE_USER_TYPES",
                              "USE_NBACKUP_UTILITY",
                              "CHANGE_SHUTDOWN_MODE",
                              "TRACE_ANY_ATTACHMENT",
                              "MONITOR_ANY_ATTACHMENT",
                              "ACCESS_SHUTDOWN_DATABASE",
                              "CREATE_DATABASE",
                              "DROP_DATABASE",
                              "USE_GBAK_UTILITY",
                              "USE_GSTAT_UTILITY",
                              "USE_GFIX_UTILITY",
                              "IGNORE_DB_TRIGGERS",
                              "CHANGE_HEADER_SETTINGS",
                              "SELECT_ANY_OBJECT_IN_DATABASE",
                              "ACCESS_ANY_OBJECT_IN_DATABASE",
                              "MODIFY_ANY_OBJECT_IN_DATABASE",
                              "CHANGE_MAPPING_RULES",
                              "USE_GRANTED_BY_CLAUSE",
                              "GRANT_REVOKE_ON_ANY_OBJECT",
                              "GRANT_REVOKE_ANY_DDL_RIGHT",
                              "CREATE_PRIVILEGED_ROLES",
                              "GET_DBCRYPT_INFO",
                              "MODIFY_EXT_CONN_POOL",
                              "REPLICATE_INTO_DATABASE",
                              "PROFILE_ANY_ATTACHMENT"};

}  // namespace

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboRole); }

std::string TRolData::GetObjKeyDef() {
    // A value outside the three enumerators falls through to "Role: ".
    switch (UserType) {
        case usrLgn: return "Login: " + ObjName();
        case usrUsr: return "User: " + ObjName();
        case usrRol: break;
    }
    return "Role: " + ObjName();
}

std::string TRolData::Def() {
    std::string text;
    // The owner goes into a comment line ahead of the statement, not into the statement itself.
    if (!OwnName.empty()) text = GenComment("Role: " + ObjName() + ", Owner: " + OwnName) + "\r\n";
    text += "CREATE ROLE " + ObjFullName();
    const TIBServerOptions* options = IBserverOptions();
    // The privileges are added only when the server options are known and the version equals
    // st_Firebird_40.
    if (!SystemPrivileges.empty() && options && options->SQLServerVersion == st_Firebird_40)
        text += " " + SystemPrivilegesClause(SystemPrivileges);
    return text;
}

std::string TRolData::SystemPrivilegesClause(const std::string& aPrivileges) {
    // An empty list removes every system privilege rather than setting none.
    return aPrivileges.empty() ? std::string("DROP SYSTEM PRIVILEGES") : "SET SYSTEM PRIVILEGES TO " + aPrivileges;
}

std::string TRolData::SystemPrivilegeMask(const std::vector<std::string>& aNames) {
    // Eight zero bytes give 64 bits. For example, CREATE_DATABASE is bit 9, so it sets byte 1 to
    // 0x02. Unknown names set nothing, and a repeated name sets the same bit again.
    std::string mask(8, '\0');
    for (const std::string& name : aNames)
        for (std::size_t bit = 1; bit < std::size(kNames); ++bit)
            if (name == kNames[bit]) mask[bit / 8] = static_cast<char>(mask[bit / 8] | (1 << (bit % 8)));
    return mask;
}

std::string TRolData::SystemPrivilegeNames(const std::string& aMask) {
    std::string names;
    // The loop stops at the last known name or at the end of the mask, whichever comes first. For
    // example, a first byte of 0x06 gives "USER_MANAGEMENT, READ_RAW_PAGES".
    for (std::size_t bit = 1; bit < std::size(kNames) && bit / 8 < aMask.size(); ++bit) {
        if (!(static_cast<unsigned char>(aMask[bit / 8]) & (1u << (bit % 8)))) continue;
        if (!names.empty()) names += ", ";
        names += kNames[bit];
    }
    return names;
}

std::string TRolData::DropDef() { return "DROP ROLE " + ObjFullName(); }

}  // namespace qor
