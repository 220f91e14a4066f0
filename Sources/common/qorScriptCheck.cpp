/*
 * Walks the script line by line, passing the first three lines unread, and fails at the first
 * later line that is neither empty nor contains a header mark.
 */
#include "qorScriptCheck.h"

#include <array>
#include <string_view>

namespace qor {

namespace {

bool IsHeaderLine(std::string_view aLine) {
    static constexpr std::array<std::string_view, 5> kHeaderMarks = {"sysdba", "CONNECT", "SET SQL DIALECT 3",
                                                                     "SET AUTODDL ON", "SET NAMES UTF8"};
    if (aLine.empty()) return true;
    for (std::string_view mark : kHeaderMarks)
        if (aLine.find(mark) != std::string_view::npos) return true;
    return false;
}

}  // namespace

bool ScriptHoldsOnlyHeader(const std::string& aScriptText) {
    const std::string_view text = aScriptText;
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (++lineNo > 3 && !IsHeaderLine(text.substr(start, end - start))) return false;
        start = end;
        // A CR LF pair ends a single line, as does a lone CR or LF; "\n\n" yields an empty line.
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    // An empty text, or one of three lines or fewer, never holds.
    return lineNo >= 4;
}

}  // namespace qor
