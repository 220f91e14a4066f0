// Comparison steps whose kind is not compared yet: they add nothing to the script. A kind's
// own file takes over its group and the group leaves this file.
#include "qorCompareSteps.h"

namespace qor {

// triggers
void EmptyTriggerBodies(TDBComparer&) {}
void DropTriggers(TDBComparer&) {}
void CreateTriggers(TDBComparer&) {}
void AlterTriggers(TDBComparer&) {}

// generators, exceptions, events
void CreateGenerators(TDBComparer&) {}
void AlterGenerators(TDBComparer&) {}
void DropGenerators(TDBComparer&) {}
void DropExceptions(TDBComparer&) {}
void CreateExceptions(TDBComparer&) {}
void AlterExceptions(TDBComparer&) {}
void CreateEvents(TDBComparer&) {}
void AlterEvents(TDBComparer&) {}
void DropEvents(TDBComparer&) {}

// roles, grants, collations
void CreateRoles(TDBComparer&) {}
void AlterRoles(TDBComparer&) {}
void DropRoles(TDBComparer&) {}
void RevokeGrants(TDBComparer&) {}
void CreateGrants(TDBComparer&) {}
void CreateCollations(TDBComparer&) {}
void AlterCollations(TDBComparer&) {}
void DropCollations(TDBComparer&) {}

// other: schemas and publications (nothing of the kind in a Firebird database)
void CreateSchemas(TDBComparer&) {}
void AlterSchemaDescriptions(TDBComparer&) {}
void DropSchemas(TDBComparer&) {}
void DropPublications(TDBComparer&) {}
void AlterPublications(TDBComparer&) {}
void CreatePublications(TDBComparer&) {}

}  // namespace qor
