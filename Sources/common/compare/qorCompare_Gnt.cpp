// The role and grant steps. Roles are created late and dropped last, so that every role exists
// while grants are revoked and granted. Grants are compared as whole texts: a target grant whose
// text the master lacks is revoked, a master grant whose text the target lacks (or that went in a
// cascade, with the object it is on or for) is granted.
#include "qorCompareSteps.h"

#include "qorComp_Gnt.h"
#include "qorComp_Rol.h"
#include "qorCompareGroup.h"
#include "qorDBComparer.h"
#include "qorDescriptionDef.h"
#include "qorObjs.h"

#include <string>

namespace qor {

namespace {

bool Ready(TDBComparer& aComparer) { return aComparer.MObjs() && aComparer.TObjs(); }

// A grant whose kind of grantee is not compared takes no part.
bool Excluded(const TGntData& aGrant, TCmpObjSetType aCompared) {
    const TCmpObjType kind = aGrant.CmpGrantType;
    return (kind == coRoleGrant || kind == coUserGrant || kind == coObjGrant) && !aCompared.Contains(kind);
}

// Whether the master grants every privilege of aGrant to the same grantee on the same object and
// columns (with or without option): then revoking the option alone leaves what the master has.
bool MasterHoldsPrivileges(const TObjList& aMasterGrants, const TGntData& aGrant) {
    TGrantPrivilegeSet held;
    bool grantee = false;
    for (TGntData* master : aMasterGrants.As<TGntData>()) {
        if (!master->SameGrantee(aGrant)) continue;
        grantee = true;
        held = held + master->PlainPrivileges();
    }
    return grantee && (aGrant.PlainPrivileges() - held).Empty();
}

void CreateRolesOfType(TDBComparer& aComparer, TUserType aType, const char* aHeading) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, aHeading);
    for (TRolData* rol : aComparer.MObjs()->Rol.As<TRolData>()) {
        if (rol->UserType != aType || rol->CompExclude) continue;
        if (rol->RefObj() && rol->RefObj()->ObjCreated()) continue;
        group.Enter();
        exec->Add(rol->CreateDef(), stStatement, rol->ObjName(), dboRole, odbCreate);
        rol->SetObjCreated(true);
        if (aComparer.CompareObjects.Contains(coDescription) && !rol->Description().empty()) AddDescription(exec, rol);
    }
    group.Close();
}

void DropRolesOfType(TDBComparer& aComparer, TUserType aType, const char* aHeading) {
    TCompareGroup group(aComparer.SQLExec(), aHeading);
    for (TRolData* rol : aComparer.TObjs()->Rol.As<TRolData>()) {
        if (rol->UserType != aType || rol->CompExclude || rol->RefObj() || !rol->ObjCreated()) continue;
        group.Enter();
        rol->DropDependDef();
    }
    group.Close();
}

// A role's owner as the check sees it: the database's owner stands for the user who runs the
// update, who owns the roles the update creates.
std::string OwnerOf(const TObjs& aObjs, const TRolData* aRole) {
    if (!aRole || aRole->OwnName.empty() || aObjs.DatabaseOwner.empty() || aRole->OwnName == aObjs.DatabaseOwner)
        return "the database's owner";
    return "user " + aRole->OwnName;
}

// A role belongs to the user who creates it, and no statement gives it another owner: a role of
// another owner than the target's is named.
void NameRoleOwners(TDBComparer& aComparer) {
    for (TRolData* rol : aComparer.MObjs()->Rol.As<TRolData>()) {
        if (rol->UserType != usrRol || rol->CompExclude) continue;
        const std::string master = OwnerOf(*aComparer.MObjs(), rol);
        const std::string target = OwnerOf(*aComparer.TObjs(), dynamic_cast<TRolData*>(rol->RefObj()));
        if (master == target) continue;
        aComparer.AddUnmendedDifference("Role " + aComparer.QuoteIdent(rol->ObjName()) + ": owned by " + master +
                                        " in the master, by " + target +
                                        " in the target; a role belongs to the user who creates it, the update "
                                        "does not change its owner");
    }
}

}  // namespace

void CreateRoles(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    NameRoleOwners(aComparer);
    CreateRolesOfType(aComparer, usrRol, "/* Creating roles */");
    CreateRolesOfType(aComparer, usrLgn, "/* Creating logins */");
    CreateRolesOfType(aComparer, usrUsr, "/* Creating users */");
}

void AlterRoles(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    // Only Firebird 4 and later give a role system privileges.
    const bool privileges = aComparer.TargetOptions().SQLServerVersion == st_Firebird_40;
    const bool describe = aComparer.CompareObjects.Contains(coDescription);
    for (TRolData* rol : aComparer.MObjs()->Rol.As<TRolData>()) {
        const auto* twin = dynamic_cast<const TRolData*>(rol->RefObj());
        if (rol->UserType != usrRol || rol->CompExclude || !twin) continue;
        if (privileges && twin->SystemPrivileges != rol->SystemPrivileges)
            aComparer.SQLExec()->Add("ALTER ROLE " + rol->ObjFullName() + " " +
                                         TRolData::SystemPrivilegesClause(rol->SystemPrivileges),
                                     stStatement, rol->ObjName(), dboRole, odbAlter);
        if (describe && twin->Description() != rol->Description()) AddDescription(aComparer.SQLExec(), rol);
    }
}

void DropRoles(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    DropRolesOfType(aComparer, usrUsr, "/* Dropping users */");
    DropRolesOfType(aComparer, usrLgn, "/* Dropping logins */");
    DropRolesOfType(aComparer, usrRol, "/* Dropping roles */");
}

void RevokeGrants(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TObjList& masterGrants = aComparer.MObjs()->Gnt;
    for (TGntData* grant : aComparer.TObjs()->Gnt.As<TGntData>()) {
        if (Excluded(*grant, aComparer.CompareObjects) || grant->CompExclude || !grant->ObjCreated()) continue;
        const std::string def = grant->Def();
        if (grant->RefObj() && grant->RefObj()->Def() == def) continue;
        // Revoking only the option would leave a privilege behind that the master does not grant.
        const bool optionOnly = grant->HasOption() && MasterHoldsPrivileges(masterGrants, *grant);
        exec->AddComment("/* DROP: -- " + qorCommentSafe(def) + " */");
        exec->Add(grant->RevokeDef(optionOnly), stStatement, def, dboGrant, odbDrop);
        grant->SetObjCreated(false);
    }
}

void CreateGrants(TDBComparer& aComparer) {
    if (!Ready(aComparer)) return;
    TCustomSQLExec* exec = aComparer.SQLExec();
    TCompareGroup group(exec, "/* Create(Add) Crant */");
    for (TGntData* grant : aComparer.MObjs()->Gnt.As<TGntData>()) {
        if (Excluded(*grant, aComparer.CompareObjects) || grant->CompExclude) continue;
        if (grant->RefObj() && grant->ObjCreated()) continue;
        group.Enter();
        const std::string def = grant->Def();
        exec->Add(grant->CreateDef(), stStatement, def, dboGrant, odbCreate);
        grant->SetObjCreated(true);
    }
    group.Close();
}

}  // namespace qor
