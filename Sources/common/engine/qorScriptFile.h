// Saved scripts are written in the encoding that their own SET NAMES names, so that Firebird's
// isql reads each literal as the tool executed it.
#pragma once

#include "qorTypes.h"

#include <string>
#include <vector>

namespace qor {

// The character set named by the script's first SET NAMES statement; empty when there is none.
std::string ScriptCharacterSet(const std::vector<std::string>& aLines);

// The file encoding of a script whose SET NAMES names aCharset: UTF-8 for UTF8, UNICODE_FSS,
// NONE and no name (the tool's texts are UTF-8), the system's 8-bit code page when aCharset is
// that page (WIN1251 for CP1251). Any other character set is refused (std::runtime_error): the
// file would not say what the tool executed.
qor::TqorEncode ScriptEncoding(const std::string& aCharset);

// A rendered script as it is saved for others: every occurrence of aPassword masked, and each
// CONNECT without its PASSWORD clause, so that Firebird's isql replays the file with the password
// of its own settings (ISC_PASSWORD) instead of stopping at the placeholder.
std::vector<std::string> ScriptLinesToSave(const std::vector<std::string>& aLines, const std::string& aPassword);

// Writes the lines with CR LF line ends in the encoding of their SET NAMES, without a byte-order
// mark; std::runtime_error naming the file when it cannot be written whole.
void SaveScriptFile(const std::string& aFileName, const std::vector<std::string>& aLines);

// Removes a UTF-8 byte-order mark from the start of a script file: isql reads it as part of the
// first statement, and a SET NAMES standing there is then lost. False when the file could not be
// rewritten.
bool DropByteOrderMark(const std::string& aFileName);

}  // namespace qor
