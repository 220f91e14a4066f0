/*
 * Text helpers for statements: splitting text into lines, reading quoted literals, masking
 * passwords, and TStatement's joined, display and caption forms. A statement keeps its text as
 * lines, and TextStr joins them with CR LF after each one. DisplayText and Caption pass CONNECT
 * and CREATE DATABASE text through qorHidePasswordValue before it is shown.
 */
#include "qorStatement.h"

#include "qorUtils.h"

namespace qor {

namespace {

// Bytes from 0x80 up count as word characters, so UTF-8 letters stay inside one word.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Copies aText but replaces the literal after each word PASSWORD (any case) with
// qorPasswordPlaceholder in apostrophes. Quoted strings are copied whole first, so PASSWORD inside
// a literal is not matched. For example, "USER 'a' PASSWORD 'x'" keeps "USER 'a' PASSWORD " and
// masks only 'x'.
std::string qorHidePasswordValue(std::string_view aText) {
    std::string result;
    result.reserve(aText.size());
    std::size_t i = 0;
    while (i < aText.size()) {
        const char c = aText[i];
        if (c == '\'' || c == '"') {
            const std::size_t start = i;
            qorReadQuoted(aText, i);
            result.append(aText.substr(start, i - start));
            continue;
        }
        if (!IsWordChar(c)) {
            result += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < aText.size() && IsWordChar(aText[end])) ++end;
        const std::string_view word = aText.substr(i, end - i);
        result.append(word);
        i = end;
        if (!qorSameText(word, "PASSWORD")) continue;
        std::size_t value = i;
        while (value < aText.size() && IsBlank(aText[value])) ++value;
        // Only an apostrophe-quoted value is masked; a double-quoted or bare value after PASSWORD
        // is copied unchanged on the following turns of the loop.
        if (value >= aText.size() || aText[value] != '\'') continue;
        result.append(aText.substr(i, value - i));
        result += '\'';
        result += qorPasswordPlaceholder;
        result += '\'';
        i = value;
        // Moves past the original literal without copying it.
        qorReadQuoted(aText, i);
    }
    return result;
}

// aPos must be at the opening quote. Returns the content with doubled quotes collapsed and leaves
// aPos just past the closing quote, or at the end of the text when the quote is unclosed. For
// example, 'it''s' gives it's.
std::string qorReadQuoted(std::string_view aText, std::size_t& aPos) {
    const char quote = aText[aPos];
    std::string value;
    std::size_t i = aPos + 1;
    while (i < aText.size()) {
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

// CR LF, a lone CR and a lone LF each end one line. A trailing terminator adds no empty line,
// while "a\n\nb" gives "a", "", "b".
std::vector<std::string> qorSplitLines(std::string_view aText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '\r' && aText[i] != '\n') continue;
        lines.emplace_back(aText.substr(start, i - start));
        if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < aText.size()) lines.emplace_back(aText.substr(start));
    return lines;
}

void TStatement::SetTextStr(std::string_view aText) { Text = qorSplitLines(aText); }

std::string TStatement::TextStr() const {
    std::string s;
    for (const auto& line : Text) {
        s += line;
        s += "\r\n";
    }
    return s;
}

std::string TStatement::DisplayText() const {
    if (Typ == stConnect || Typ == stCreateDb) return qorHidePasswordValue(TextStr());
    return TextStr();
}

// A field's caption reads "Owner (Field): alter"; any other statement uses its name plus its
// operation's caption. Only when that caption is empty and there is text is the first line used
// instead, masked for connect statements.
std::string TStatement::Caption() const {
    std::string caption;
    if (ObjType == dboField)
        caption = OwnName + " (" + ObjName + ")" + ": alter";
    else
        caption = ObjName + qorDbOperationCaption(Operation);
    if (!caption.empty() || Text.empty()) return caption;
    if (Typ == stConnect || Typ == stCreateDb) return qorHidePasswordValue(Text.front());
    return Text.front();
}

}  // namespace qor
