// What the procedure, external function and package steps share: keeping a user of a changed
// object with an empty body and giving it back its full body, and bringing one package up to the
// master's version.
#pragma once

#include <string>

namespace qor {

class TCompareGroup;
class TDBComparer;
class TDbObj;
class TPkgData;
class TPrcData;
class TTrgData;

// Empties a target procedure or trigger that uses something about to change (nothing for other
// kinds or a body that is empty already); the master's twin is marked for the restore. Returns
// whether it was emptied.
bool EmptyUserBody(TDbObj& aUser);

// Every master procedure whose full body is still missing in the target gets it back; aGroup,
// when given, is entered before the first statement.
void RestoreProcedureBodies(TDBComparer& aComparer, TCompareGroup* aGroup = nullptr);

// Triggers and views that a package step emptied or dropped after their own steps ran: triggers
// get their master body back, views are created again. aGroup as above.
void RestoreUsersOfPackages(TDBComparer& aComparer, TCompareGroup* aGroup = nullptr);

// Brings the target's package of aMaster's name to aMaster's version: a missing one is created,
// one whose header differs is re-created with its users emptied first, one whose body alone
// differs gets its body again. Nothing when they already agree. aGroup, when given, is entered
// before the first statement. Returns whether it wrote anything.
bool UpdatePackage(TDBComparer& aComparer, TPkgData& aMaster, TCompareGroup* aGroup = nullptr);

}  // namespace qor
