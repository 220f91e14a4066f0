// The extraction phases of the relations: domains, tables with their columns, views, indices
// and the four kinds of table constraint. Not read yet: each phase adds nothing.
#include "qorIBDBExtract.h"

namespace qor {

void TIBDBExtract::ExtractDomains() {}
void TIBDBExtract::ExtractTables() {}
void TIBDBExtract::ExtractViews() {}
void TIBDBExtract::ExtractIndices() {}
void TIBDBExtract::ExtractUniques() {}
void TIBDBExtract::ExtractPrimaryKeys() {}
void TIBDBExtract::ExtractForeignKeys() {}
void TIBDBExtract::ExtractChecks() {}

}  // namespace qor
