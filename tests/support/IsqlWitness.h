// Firebird's own extractor as the witness that two databases hold the same metadata: the output
// of `isql-fb -x`, with only what Firebird itself names or orders by creation made comparable.
#pragma once

#include "ScratchDatabase.h"

#include <string>

namespace velmora::test {

// The metadata script isql-fb extracts from aDb, normalised: the database file name replaced,
// key and unique clauses of a table sorted, runs of foreign-key, check and view statements
// sorted, blank lines dropped. Credentials reach isql through the environment only.
std::string ExtractedMetadata(const ScratchDatabase& aDb);

}  // namespace velmora::test
