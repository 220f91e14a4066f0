// Script files as either side of a comparison, and saved scripts run through the executor: a
// release kept as a script is compared with a live database or another script offline.
#pragma once

#include "ConsoleReport.h"
#include "DbCompareOptions.h"

#include "qorEngineComponents.h"
#include "qorScriptExtract.h"

#include <memory>
#include <string>
#include <vector>

namespace dbcompare {

// A MASTER or TARGET that names a script file (".sql", any case) rather than a database.
bool IsScriptFile(const std::string& aName);

// The rules for script arguments: a script TARGET is only compared (never executed), and
// --run-script runs on its own. False with aError set when the arguments break them.
bool CheckScriptArguments(const TDbCompareOptions& aOptions, std::string& aError);

// The sides of one comparison that are script files, each read by a script extractor in place of
// the engine's database extractor. A script that names no database character set takes the other
// side's: it says nothing about it, so nothing is to change; a script compared with a database is
// read for that database's server version. A role of a script that connects
// as nobody is owned by aUser, the user the script is run as.
class TScriptSides {
public:
    TScriptSides(qor::TEngineComponents& aEngine, const TDbCompareOptions& aOptions, TConsoleReport& aReport,
                 const std::string& aUser);

private:
    std::unique_ptr<qor::TIBScriptExtract> NewExtract(const std::string& aFile, const char* aName);
    // A script side that names no database character set is read again with the other side's.
    void TakeCharSet(qor::TIBScriptExtract* aExtract, qor::TDBStructure& aSide, qor::TDBStructure& aOther);
    // A script compared with a database is read for that database's server (the words and types
    // of Firebird 4 and what the comparison looks at there): the database is attached for its
    // on-disk structure before either side is read.
    static void TakeServerVersion(qor::TDBStructure& aSide, qor::TQORConnectionIBX& aDatabase);
    // Roles of a script side without an owner are given the user the script is run as.
    void TakeRoleOwner(qor::TIBScriptExtract* aExtract, qor::TDBStructure& aSide) const;

    qor::TEngineComponents& fEngine;
    const TDbCompareOptions& fOptions;
    TConsoleReport& fReport;
    std::string fUser;
    std::unique_ptr<qor::TIBScriptExtract> fMaster;
    std::unique_ptr<qor::TIBScriptExtract> fTarget;
};

// The check of a script TARGET: its script begins with no database information comment, so it
// matches when every line is empty or one of aHeaderLines.
bool ScriptTargetMatches(const std::vector<std::string>& aScript, const std::vector<std::string>& aHeaderLines);

// Loads the saved script into the engine's executor; false (reported, each parse error with
// its line) when the file is missing or a statement could not be read.
bool LoadSavedScript(qor::TEngineComponents& aEngine, const std::string& aFile, TConsoleReport& aReport);

// The errors of a script that could not be read, after the first one (shown with its place when
// it occurred), each with its line; the reader's count of those it did not record comes last.
void ReportScriptErrors(const qor::TMsgManager& aMessages, TConsoleReport& aReport);

}  // namespace dbcompare
