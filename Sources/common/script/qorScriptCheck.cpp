/*
 * Finds the lines a statement list's header renders to and tests whether a saved script text holds
 * nothing else. ScriptHeaderLines renders the whole list with renumbering and cuts the rendered
 * lines at the first line of the statement after the header. ScriptHoldsOnlyHeader then compares
 * each line of the text, from the fourth on, against that list.
 */
#include "qorScriptCheck.h"

#include "qorSQLExec.h"
#include "qorStatement.h"

#include <algorithm>
#include <string_view>

namespace qor {

namespace {

// The statements the comparer writes as the script's header, after its leading comment.
bool IsHeaderStatement(const TStatement& aStatement) {
    switch (aStatement.Typ) {
        case stSetNames:
        case stSqlDialect:
        case stConnect:
        case stSet: return true;
        default: return false;
    }
}

}  // namespace

std::vector<std::string> ScriptHeaderLines(TCustomSQLExec& aExec) {
    std::vector<std::string> script;
    // Renumbering is needed: the cut below reads the Line that GetScript writes into each
    // statement.
    aExec.GetScript(script, true);
    const int count = aExec.StatementsCount();
    int first = 0;
    // Only a comment in first place is skipped; otherwise the header starts at statement 0.
    if (count > 0 && aExec.Statement(0)->Typ == stComment) first = 1;
    int last = first;
    while (last < count && IsHeaderStatement(*aExec.Statement(last))) ++last;
    // The header's lines run up to the first line of the statement that follows it.
    std::size_t end = script.size();
    // A negative Line counts as 0; when every statement is a header statement, all rendered lines
    // are kept.
    if (last < count) end = std::min(end, static_cast<std::size_t>(std::max(aExec.Statement(last)->Line, 0)));
    return {script.begin(), script.begin() + static_cast<std::ptrdiff_t>(end)};
}

bool ScriptHoldsOnlyHeader(const std::string& aScriptText, const std::vector<std::string>& aHeaderLines) {
    const std::string_view text = aScriptText;
    const auto isHeaderLine = [&aHeaderLines](std::string_view aLine) {
        return aLine.empty() || std::find(aHeaderLines.begin(), aHeaderLines.end(), aLine) != aHeaderLines.end();
    };
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (++lineNo > 3 && !isHeaderLine(text.substr(start, end - start))) return false;
        start = end;
        // A CR LF pair counts as one break, but "\n\r" counts as two and so adds an empty line.
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return lineNo >= 4;
}

}  // namespace qor
