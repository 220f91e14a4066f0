// The statement that stores an object's description in the target, in each description mode:
// an UPDATE of the system table, DESCRIBE, COMMENT ON, or InterBase 2020's ALTER DESCRIPTION.
#pragma once

#include <string>

namespace qor {

class TDbObj;
class TCustomSQLExec;
class TStatement;

// The description statement of aObj for a Firebird or InterBase target. Names and the text
// inside string literals have their apostrophes doubled; identifiers are quoted by aObj.
std::string IBDescriptionDef(TDbObj& aObj);

// Adds aObj's description statement (DescriptionDef) to aSQLExec, with the owning table, view or
// procedure of a column or parameter as owner. Nothing without a list or a statement text.
TStatement* AddDescription(TCustomSQLExec* aSQLExec, TDbObj* aObj);

}  // namespace qor
