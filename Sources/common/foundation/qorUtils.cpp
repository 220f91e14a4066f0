/*
 * Text helpers for building SQL scripts: the statement terminator, string literals, qualified
 * names, integer parsing with an optional "$" hex prefix, operation captions, ASCII case mapping,
 * case-insensitive comparison and trimming. Every function except the stop request is stateless
 * and works on a copy or view of its input. The stop request is one process-wide atomic flag held
 * in a function-local static. It therefore exists before first use whatever the order of static
 * initialisation, and one thread can set it while another reads it.
 */
#include "qorUtils.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace qor {

// The database type is ignored, so every dialect gets the same terminator.
std::string qorStatementTerm(TDatabaseType) { return ";\r\n"; }

std::string qorQuotedStr(std::string_view aText, TDatabaseType aDbType) {
    std::string result;
    result.reserve(aText.size() + 2);
    result += '\'';
    for (char c : aText) {
        // A character that needs escaping is appended once here and again below, which doubles it.
        // For example O'Brien becomes 'O''Brien', and for MySQL a backslash is written twice.
        if (c == '\'' || (c == '\\' && aDbType == dbMySQL)) result += c;
        result += c;
    }
    result += '\'';
    return result;
}

std::string qorQualifiedName(std::string_view aSchema, std::string_view aName) {
    if (aSchema.empty()) return std::string(aName);
    std::string result(aSchema);
    result += '.';
    result += aName;
    return result;
}

namespace {
// Returns -1 for anything that is not a digit in aBase, and that stops parsing in qorTryStrToInt.
// Letters count only in base 16, in either case.
int DigitValue(char c, int aBase) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (aBase == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (aBase == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v;
}
}  // namespace

bool qorTryStrToInt(std::string_view aText, int& aValue) {
    std::size_t i = 0;
    bool negative = false;
    // At most one sign is accepted, and only before the "$"; "-$FF" gives -255.
    if (i < aText.size() && (aText[i] == '-' || aText[i] == '+')) negative = aText[i++] == '-';
    int base = 10;
    if (i < aText.size() && aText[i] == '$') {
        base = 16;
        ++i;
    }
    // Text that is empty, or holds only a sign and/or "$", is rejected.
    if (i >= aText.size()) return false;
    // The magnitude may reach 2^31 for the most negative value.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<int>::min())
                                        : std::int64_t(std::numeric_limits<int>::max());
    std::int64_t magnitude = 0;
    for (; i < aText.size(); ++i) {
        const int d = DigitValue(aText[i], base);
        if (d < 0) return false;
        magnitude = magnitude * base + d;
        // The check runs after every digit, so the 64-bit magnitude never grows past limit times
        // base plus one digit and cannot overflow. For example "2147483648" fails while
        // "-2147483648" passes.
        if (magnitude > limit) return false;
    }
    // Negation happens in 64 bits before the cast, so -2147483648 reaches int without overflowing.
    aValue = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

std::string qorDbOperationCaption(TDbOperation aOperation) {
    switch (aOperation) {
        case odbCreate: return ": create";
        case odbAlter: return ": alter";
        case odbDrop: return ": drop";
        case odbEmpty: return ": empty body";
        case odbRestore: return ": restore body";
        case odbEmptyCreate: return ": create empty";
        case odbEmptyDrop: return ": empty before drop";
        case odbDescription: return ": description";
        case odbInsert: return ": insert";
        case odbUpdate: return ": update";
        case odbDelete: return ": delete";
        case odbUnknown:
        case odbSet:
        case odbCommit:
        case odbComment: break;
    }
    // Operations listed without a caption, and any value outside the enum, fall through to the
    // empty string.
    return {};
}

namespace {
// Only ASCII letters are mapped; every other byte, including bytes of multibyte encodings, is left
// as it is.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string qorUpperCase(std::string_view aText) {
    std::string result(aText);
    for (char& c : result) c = UpperChar(c);
    return result;
}

std::string qorLowerCase(std::string_view aText) {
    std::string result(aText);
    for (char& c : result) c = LowerChar(c);
    return result;
}

bool qorSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

std::string qorTrim(std::string_view aText) {
    std::size_t first = 0;
    std::size_t last = aText.size();
    while (first < last && IsTrimmed(aText[first])) ++first;
    while (last > first && IsTrimmed(aText[last - 1])) --last;
    // Text made only of blanks leaves first equal to last and gives an empty result.
    return std::string(aText.substr(first, last - first));
}

namespace {
std::atomic<bool>& StopRequest() {
    static std::atomic<bool> request{false};
    return request;
}
}  // namespace

// A sequentially consistent load; the flag does not order any other data between threads.
bool qorStopRequested() { return StopRequest().load(); }
void qorSetStopRequest(bool aValue) { StopRequest().store(aValue); }

}  // namespace qor
