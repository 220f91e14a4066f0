// The three storage kinds of the parser's input and the decoding of script files.
#pragma once

#include "qorParserCore.h"

#include <memory>
#include <string>
#include <string_view>

namespace qor {

// The text kept as it is, one unit per byte of its UTF-8.
std::unique_ptr<TParseBuffer> NewStringBuffer(std::string aText);
// The text as UTF-16 code units in memory.
std::unique_ptr<TParseBuffer> NewMemoryBuffer(std::string_view aText);
// The text as UTF-16 code units in a temporary file, read in blocks; the file is deleted with
// the buffer. Falls back to memory when no temporary file can be written.
std::unique_ptr<TParseBuffer> NewFileBuffer(std::string_view aText);

// The text of a script file's bytes: FF FE starts UTF-16 LE, EF BB BF UTF-8 (both marks dropped,
// the text given as UTF-8). Without a mark the bytes stay as they are when they are valid UTF-8 or
// when the script names its character set (aSetNamed: an earlier file did; or a SET NAMES of its
// own), for its texts are then in that set, the set its statements are sent in; anything else is
// read as 8-bit text in the system code page.
std::string DecodeScriptBytes(std::string_view aBytes, bool aSetNamed = false);
// Whether a line of the text begins with SET NAMES (any case, any spacing).
bool StatesSetNames(std::string_view aBytes);

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view aText);
std::string Utf16ToUtf8(std::u16string_view aText);

}  // namespace qor
