// Random release pairs: two versions of one application schema with code objects, each drawn
// from a seed. A seed gives a common base (domains, generators, exceptions, tables with keys,
// checks, indices and computed columns, views, procedures and PSQL functions calling each other,
// packages, triggers, roles, grants and comments); each side keeps, drops, adds and changes
// objects of it at random. The same seed and side always give the same script.
#pragma once

#include "ScratchDatabase.h"

#include <string>
#include <vector>

namespace velmora::test {

// The statements (without terminators) that build one side of the pair of aSeed; aSide 0 and 1
// are the two releases. Every statement runs on an empty database in the order given.
std::vector<std::string> RandomReleaseStatements(unsigned aSeed, int aSide);

// The statements as an isql script (SET TERM ^, each statement ended by "^").
std::string RandomReleaseScript(unsigned aSeed, int aSide);

// Loads side aSide of aSeed into aDb through isql-fb; false with isql's output in aOutput.
bool LoadRandomRelease(const ScratchDatabase& aDb, unsigned aSeed, int aSide, std::string& aOutput);

}  // namespace velmora::test
