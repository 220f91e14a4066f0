// The comparison steps of table constraints over a paired master and target collection: target
// constraints that are not compared equal are dropped (with the foreign keys that reference them),
// and missing master constraints are created, keys before the foreign keys that reference them.
#pragma once

#include "qorTypes.h"

namespace qor {

class TObjs;

// The target's constraints, from the last key to the first, whose twin differs or is missing.
void DropConstraints(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects);
// The master's constraints that do not exist, in groups by type; aFlags holds the constraint
// types (TConstraintType ordinals as bits) of this pass.
void CreateConstraints(TObjs& aMaster, TObjs& aTarget, TCmpObjSetType aCompareObjects, int aFlags);

}  // namespace qor
