// Comparison steps whose kind is not compared yet: they add nothing to the script. A kind's
// own file takes over its group and the group leaves this file.
#include "qorCompareSteps.h"

namespace qor {

// other: schemas, and publications other than the database's own (nothing of the kind in a
// Firebird database)
void CreateSchemas(TDBComparer&) {}
void AlterSchemaDescriptions(TDBComparer&) {}
void DropSchemas(TDBComparer&) {}
void DropPublications(TDBComparer&) {}
void CreatePublications(TDBComparer&) {}

}  // namespace qor
