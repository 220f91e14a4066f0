/*
 * Text helpers for statements: splitting and joining lines, reading quoted SQL values, and hiding
 * or cutting password values before text is shown. AddPasswordClauseValues scans a text once,
 * skipping quoted values and comments, and records where each PASSWORD value and optionally its
 * whole clause lies. qorHidePasswordValue writes the placeholder over those spans;
 * qorDropPasswordClause cuts the clauses out. TStatement stores its text as lines and renders it
 * through these helpers, so DisplayText and Caption of connect and create-database statements hide
 * the values the scanners find.
 */
#include "qorStatement.h"

#include "qorDatabaseStatement.h"
#include "qorUtils.h"

#include <algorithm>

namespace qor {

namespace {

// Bytes from 0x80 up count as word characters, so multibyte identifiers stay whole words.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The end of the comment that starts at aPos ("/* ... */" or "-- ..." up to the line break);
// aPos itself when none starts there.
std::size_t CommentEnd(std::string_view aText, std::size_t aPos) {
    if (aText.compare(aPos, 2, "/*") == 0) {
        const std::size_t end = aText.find("*/", aPos + 2);
        return end == std::string_view::npos ? aText.size() : end + 2;
    }
    // A "--" comment stops before the line break, leaving it to be skipped as a blank.
    if (aText.compare(aPos, 2, "--") == 0) {
        const std::size_t end = aText.find_first_of("\r\n", aPos);
        return end == std::string_view::npos ? aText.size() : end;
    }
    return aPos;
}

// Where a value after the word PASSWORD starts: past blanks, comments and "=".
std::size_t SkipToValue(std::string_view aText, std::size_t aPos) {
    for (;;) {
        aPos = qorSkipBlanksAndComments(aText, aPos);
        // Every "=" is skipped, with blanks and comments allowed around it, e.g. "PASSWORD = 'x'"
        // reaches the quote.
        if (aPos >= aText.size() || aText[aPos] != '=') return aPos;
        ++aPos;
    }
}

// A part of the text to be written as the placeholder: [Begin, End).
struct TSpan {
    std::size_t Begin;
    std::size_t End;
};

// The values that follow the word PASSWORD outside quoted values and comments; with aClauses,
// also each whole clause: the blanks before the word, the word and its value.
void AddPasswordClauseValues(std::string_view aText, std::vector<TSpan>& aSpans, std::vector<TSpan>* aClauses = nullptr) {
    std::size_t i = 0;
    while (i < aText.size()) {
        if (IsQuote(aText[i])) {
            // qorReadQuoted moves i past the closing quote, so a PASSWORD word inside a literal is
            // never matched.
            qorReadQuoted(aText, i);
            continue;
        }
        if (const std::size_t end = CommentEnd(aText, i); end != i) {
            i = end;
            continue;
        }
        if (!IsWordChar(aText[i])) {
            ++i;
            continue;
        }
        const std::size_t end = qorWordEnd(aText, i);
        const bool password = qorSameText(aText.substr(i, end - i), "PASSWORD");
        std::size_t clause = i;
        while (clause > 0 && IsBlank(aText[clause - 1])) --clause;
        i = end;
        if (!password) continue;
        const std::size_t value = SkipToValue(aText, i);
        // PASSWORD at the very end of the text, with no value, records nothing.
        if (value >= aText.size()) continue;
        std::size_t valueEnd = value;
        if (IsQuote(aText[value]))
            qorReadQuoted(aText, valueEnd);
        else
            valueEnd = qorWordEnd(aText, value);
        // A value that is neither quoted nor a word, such as ";", records nothing; a quoted value
        // always advances.
        if (valueEnd == value) continue;
        aSpans.push_back({value, valueEnd});
        if (aClauses) aClauses->push_back({clause, valueEnd});
        i = valueEnd;
    }
}

}  // namespace

std::size_t qorSkipBlanksAndComments(std::string_view aText, std::size_t aPos) {
    while (aPos < aText.size()) {
        if (IsBlank(aText[aPos])) {
            ++aPos;
            continue;
        }
        const std::size_t end = CommentEnd(aText, aPos);
        if (end == aPos) break;
        aPos = end;
    }
    return aPos;
}

std::size_t qorWordEnd(std::string_view aText, std::size_t aPos) {
    while (aPos < aText.size() && IsWordChar(aText[aPos])) ++aPos;
    return aPos;
}

std::vector<TConnectValue> qorConnectValues(std::string_view aText) {
    static constexpr std::string_view head = "CONNECT '";
    std::vector<TConnectValue> values;
    // The search runs on an uppercased copy, so "connect '" matches as well.
    std::size_t pos = qorUpperCase(aText).find(head);
    if (pos == std::string::npos) return values;
    // Values are SQL string literals, so an apostrophe inside one is doubled.
    pos += head.size() - 1;
    // At most four values; after each, the next apostrophe starts the next one, e.g. CONNECT 'db'
    // USER 'u' PASSWORD 'p' gives db, u, p with Begin and End covering the quotes.
    while (values.size() < 4 && pos != std::string_view::npos) {
        TConnectValue value;
        value.Begin = pos;
        value.Value = qorReadQuoted(aText, pos);
        value.End = pos;
        values.push_back(std::move(value));
        pos = aText.find('\'', pos);
    }
    return values;
}

std::string qorHidePasswordValue(std::string_view aText) {
    std::vector<TSpan> spans;
    AddPasswordClauseValues(aText, spans);
    // A CONNECT whose clauses cannot be read may carry its password without the word: the third
    // quoted value is hidden too.
    TDatabaseStatement read;
    if (!qorReadDatabaseStatement(aText, read)) {
        const std::vector<TConnectValue> connect = qorConnectValues(aText);
        if (connect.size() > 2) spans.push_back({connect[2].Begin, connect[2].End});
    }
    // Sorting by Begin lets the loop below merge and copy the spans left to right.
    std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Begin < b.Begin; });
    std::string result;
    result.reserve(aText.size());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        TSpan span = spans[i];
        if (span.End <= pos) continue;  // the same value found by both rules
        // Overlapping spans (odd quoting) are hidden as one.
        span.Begin = std::max(span.Begin, pos);
        while (i + 1 < spans.size() && spans[i + 1].Begin < span.End) span.End = std::max(span.End, spans[++i].End);
        result.append(aText.substr(pos, span.Begin - pos));
        const char first = aText[span.Begin];
        // The placeholder keeps the value's quote characters, so a quoted value stays quoted.
        if (IsQuote(first)) result += first;
        result += qorPasswordPlaceholder;
        if (IsQuote(first)) result += first;
        pos = span.End;
    }
    result.append(aText.substr(pos));
    return result;
}

std::string qorDropPasswordClause(std::string_view aText) {
    std::vector<TSpan> values, clauses;
    AddPasswordClauseValues(aText, values, &clauses);
    std::string result;
    result.reserve(aText.size());
    std::size_t pos = 0;
    for (const TSpan& clause : clauses) {
        // A clause starting before pos has already been passed over and is skipped.
        if (clause.Begin < pos) continue;
        result.append(aText.substr(pos, clause.Begin - pos));
        pos = clause.End;
    }
    result.append(aText.substr(pos));
    return result;
}

std::string qorReadQuoted(std::string_view aText, std::size_t& aPos) {
    const char quote = aText[aPos];
    std::string value;
    std::size_t i = aPos + 1;
    while (i < aText.size()) {
        // A doubled quote reads as one quote, so 'it''s' gives it's; a missing closing quote reads
        // to the end of the text.
        if (aText[i] == quote) {
            if (i + 1 < aText.size() && aText[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        value += aText[i++];
    }
    aPos = i;
    return value;
}

std::vector<std::string> qorSplitLines(std::string_view aText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '\r' && aText[i] != '\n') continue;
        lines.emplace_back(aText.substr(start, i - start));
        // CR LF is one break; a lone CR or LF each end a line.
        if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A trailing break adds no empty line: "A\r\n" gives ["A"], and an empty text gives no lines.
    if (start < aText.size()) lines.emplace_back(aText.substr(start));
    return lines;
}

std::string qorJoinLines(const std::vector<std::string>& aLines) {
    std::string text;
    for (const std::string& line : aLines) {
        text += line;
        // Every line gets CR LF, the last included, so splitting the result gives the same lines
        // back.
        text += "\r\n";
    }
    return text;
}

std::string qorMaskPassword(std::string_view aText, std::string_view aPassword) {
    std::string text(aText);
    if (aPassword.empty()) return text;
    // The search resumes after the inserted placeholder, so a placeholder that contains the
    // password text is not replaced again.
    for (std::size_t pos = text.find(aPassword); pos != std::string::npos;
         pos = text.find(aPassword, pos + qorPasswordPlaceholder.size()))
        text.replace(pos, aPassword.size(), qorPasswordPlaceholder);
    return text;
}

void TStatement::SetTextStr(std::string_view aText) { Text = qorSplitLines(aText); }

std::string TStatement::TextStr() const { return qorJoinLines(Text); }

std::string TStatement::DisplayText() const {
    // Only connect and create-database statements pass through password hiding.
    if (Typ == stConnect || Typ == stCreateDb) return qorHidePasswordValue(TextStr());
    return TextStr();
}

std::string TStatement::Caption() const {
    std::string caption;
    // A field statement reads "OWNER (NAME): alter" whatever its Operation.
    if (ObjType == dboField)
        caption = OwnName + " (" + ObjName + ")" + ": alter";
    else
        caption = ObjName + qorDbOperationCaption(Operation);
    if (!caption.empty() || Text.empty()) return caption;
    // Hidden in the whole text first: a password clause may continue on the next line.
    if (Typ == stConnect || Typ == stCreateDb) return qorSplitLines(DisplayText()).front();
    return Text.front();
}

}  // namespace qor
