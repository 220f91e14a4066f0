// Firebird's own tools for tests: isql-fb loading a script into a scratch database, and isql-fb -x
// as the witness that two databases hold the same metadata.
#pragma once

#include "ScratchDatabase.h"

#include <string>

namespace velmora::test {

// ISC_USER / ISC_PASSWORD set from the credentials of the current (or the given) server, so that
// programs started by a test (the tools, isql) find them.
void ExportCredentials();
void ExportCredentials(const TestServer& aServer);

// Runs the script file through the database's server's isql (stopping at the first error) with the given connection
// character set ("" for isql's default); false with isql's output in aOutput when it failed.
bool RunIsqlScript(const ScratchDatabase& aDb, const std::string& aScriptFile, const std::string& aCharSet,
                   std::string& aOutput);

// isql -x of the database (by its server's own isql), normalised only where Firebird itself names or orders things by
// what it made up on creation: the file name in the CREATE DATABASE comment; the PRIMARY KEY and
// UNIQUE clauses of a CREATE TABLE, the runs of foreign-key statements, of CHECK statements and
// of CREATE VIEW statements (with their header comments), each sorted; blank lines dropped.
std::string IsqlExtract(const ScratchDatabase& aDb);
// The same for a database named by its connection string, on the current (or the given) server.
std::string WitnessOf(const std::string& aConnectionString);
std::string WitnessOf(const std::string& aConnectionString, const TestServer& aServer);

}  // namespace velmora::test
