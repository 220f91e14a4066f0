// The check that an update script has nothing left to do: after its header only blank lines
// and header lines remain. The update tool's check step and the command-line compare use it.
#pragma once

#include <string>
#include <vector>

namespace qor {

class TCustomSQLExec;

// The lines the script header of aExec renders to, as GetScript with renumbering writes them:
// the leading comment and the SET NAMES, SET SQL DIALECT, CONNECT and SET statements that
// follow it. Renders the whole list (and so renumbers its statements).
std::vector<std::string> ScriptHeaderLines(TCustomSQLExec& aExec);

// Split into lines (CR LF, LF or CR); the first three lines are never examined. A line from the
// fourth on is significant unless it is empty or equal, as a whole, to one of aHeaderLines (the
// header the tool itself wrote for this script). Holds when there are at least four lines and
// none of them is significant.
bool ScriptHoldsOnlyHeader(const std::string& aScriptText, const std::vector<std::string>& aHeaderLines);

}  // namespace qor
