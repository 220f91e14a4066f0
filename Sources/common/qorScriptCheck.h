// The check that an update script has nothing left to do: after its header only blank lines
// and header lines remain. The update tool's check step and the command-line compare use it.
#pragma once

#include <string>

namespace qor {

// Split into lines (CR LF, LF or CR); the first three lines are never examined. A line from the
// fourth on is significant unless it is empty or contains (case-sensitive) "sysdba",
// "CONNECT", "SET SQL DIALECT 3", "SET AUTODDL ON" or "SET NAMES UTF8". Holds when there are
// at least four lines and none of them is significant.
bool ScriptHoldsOnlyHeader(const std::string& aScriptText);

}  // namespace qor
