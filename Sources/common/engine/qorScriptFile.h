// Saved scripts hold the bytes the tool executed, so that Firebird's isql reads each literal as the
// tool did. The engine keeps a statement's text in the character set of the attachment it was read
// through, the one the script's SET NAMES names (the target's; after a change of the database's
// character set, the master's, which the next SET NAMES names): the texts are written as they are.
#pragma once

#include "qorTypes.h"

#include <string>
#include <vector>

namespace qor {

// The file encoding of the data script of a database whose character set is aCharset (the data
// comparer turns the texts it read into UTF-8 and writes them in this encoding): UTF-8 for UTF8,
// UNICODE_FSS, NONE and no name, the system's 8-bit code page when aCharset is that page (WIN1251
// for CP1251). Any other character set is refused (std::runtime_error): the file would not say
// what the tool executed.
qor::TqorEncode ScriptEncoding(const std::string& aCharset);

// A rendered script as it is saved for others: every occurrence of aPassword masked, and each
// CONNECT without its PASSWORD clause, so that Firebird's isql replays the file with the password
// of its own settings (ISC_PASSWORD) instead of stopping at the placeholder.
std::vector<std::string> ScriptLinesToSave(const std::vector<std::string>& aLines, const std::string& aPassword);

// Writes the lines with CR LF line ends, their texts as the engine holds them (in the character
// set of their SET NAMES), without a byte-order mark; with aAppend after what the file holds.
// std::runtime_error naming the file when it cannot be written whole.
void SaveScriptFile(const std::string& aFileName, const std::vector<std::string>& aLines, bool aAppend = false);

// Writes aBytes to the file as they are (SaveScriptFile's writing, for a text that is no script).
void SaveTextFile(const std::string& aFileName, const std::string& aBytes, bool aAppend = false);

// Removes a UTF-8 byte-order mark from the start of a script file: isql reads it as part of the
// first statement, and a SET NAMES standing there is then lost. False when the file could not be
// rewritten.
bool DropByteOrderMark(const std::string& aFileName);

}  // namespace qor
