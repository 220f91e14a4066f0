// Firebird's own tools for tests: isql-fb loading a script into a scratch database, and isql-fb -x
// as the witness that two databases hold the same metadata.
#pragma once

#include "ScratchDatabase.h"

#include <string>

namespace velmora::test {

// Runs the script file through isql-fb (stopping at the first error) with the given connection
// character set ("" for isql's default); false with isql's output in aOutput when it failed.
bool RunIsqlScript(const ScratchDatabase& aDb, const std::string& aScriptFile, const std::string& aCharSet,
                   std::string& aOutput);

// isql-fb -x of the database, normalised only where Firebird itself names or orders things by
// what it made up on creation: the file name in the CREATE DATABASE comment; the PRIMARY KEY and
// UNIQUE clauses of a CREATE TABLE, the runs of foreign-key statements, of CHECK statements and
// of CREATE VIEW statements (with their header comments), each sorted; blank lines dropped.
std::string IsqlExtract(const ScratchDatabase& aDb);

}  // namespace velmora::test
