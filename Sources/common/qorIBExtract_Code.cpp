// The extraction phases of the code and security objects: collations, functions, procedures,
// packages, triggers, generators, exceptions, roles, grants, and the closing parse of every
// body. Not read yet: each phase adds nothing.
#include "qorIBDBExtract.h"

namespace qor {

void TIBDBExtract::ExtractCollations() {}
void TIBDBExtract::ExtractFunctions() {}
void TIBDBExtract::ExtractGenerators() {}
void TIBDBExtract::ExtractProcedures() {}
void TIBDBExtract::ExtractPackages() {}
void TIBDBExtract::ExtractTriggers() {}
void TIBDBExtract::ExtractExceptions() {}
void TIBDBExtract::ExtractRoles() {}
void TIBDBExtract::ExtractGrants() {}
void TIBDBExtract::ParseBodies() {}

}  // namespace qor
