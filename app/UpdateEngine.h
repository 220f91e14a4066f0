// What steps 2 to 5 ask of the comparison engine: the comparer with its extractors and structures,
// the executor and the data comparer, owned and wired by NewUpdateEngine.
#pragma once

#include "qorEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {
class TIBCompareOptions;
class TIBServerOptions;
}  // namespace qor

namespace velmora {

// The compare options with which the update tool's executor and comparer run.
void SetToolCompareOptions(qor::TIBCompareOptions& aOptions);
// A structure's options: Firebird 3.0, the tool's compare options, descriptions kept in the
// system tables' mode.
void SetToolStructureOptions(qor::TIBServerOptions& aOptions);

class TDM;

// Where the engine's events go: the window's (or the console's) log and progress handlers.
struct TUpdateEngineEvents {
    qor::TLogNextLineEvent LogNextLine;
    qor::TProgressUpdateEvent ProgressUpdate;
};

class TUpdateEngine {
public:
    virtual ~TUpdateEngine() = default;

    // Step 2: clears both structures, switches the comparer's full log on, reads both databases and
    // fills the executor's statement list with the update script. False when a database could not
    // be read (the errors have been reported); the statement list is then left as it was.
    virtual bool ExtractAndCompareDatabases() = 0;
    // The executor's statements rendered as script text, one entry per line, with line renumbering.
    virtual std::vector<std::string> GetScript() = 0;
    // The lines of that rendering that are the script's header (what the check rule accepts).
    virtual std::vector<std::string> GetScriptHeader() = 0;
    // Runs the executor's statements against the target; true when none failed.
    virtual bool ExecuteScript() = 0;
    // Empties the executor's statement list.
    virtual void ClearStatements() = 0;
    // Compares one reference table (the same name on both sides) and fills the executor with the
    // statements that make the target's rows equal to the master's; false when it could not start.
    virtual bool CompareData(const std::string& aTableName) = 0;
};

// The engine components wired to the data module's master and target attachments and configured
// for this tool.
std::unique_ptr<TUpdateEngine> NewUpdateEngine(TDM& aDM, const TUpdateEngineEvents& aEvents);

}  // namespace velmora
