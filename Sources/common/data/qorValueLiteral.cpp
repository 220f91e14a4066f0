#include "qorValueLiteral.h"

#include "qorUtils.h"
#include "qorValueFormat.h"

#include <cmath>

namespace qor {

// Without a configured format the text is one the server reads back as exactly the value, so
// that a second comparison after the update finds the rows equal.
std::string qorFloatLiteral(const TQORValueView& v, const TScriptOptions& o) {
    if (!o.FloatFormat.empty()) return qorFormatFloat(o.FloatFormat, v.Dbl);
    if (std::fabs(v.Dbl) < 2147483647.0 && v.Dbl == std::trunc(v.Dbl)) return std::to_string(static_cast<long long>(v.Dbl));
    if (o.LocalSQL) return qorFormatFloat("0.###########", v.Dbl);
    return v.Kind == vkFloat ? qorIBSingleFloatLiteral(static_cast<float>(v.Dbl)) : qorIBFloatLiteral(v.Dbl);
}

// A text literal on one line: control characters that the script's line handling would change
// are written as ASCII_CHAR pieces. False for a NUL, which no text literal can carry.
bool qorTextLiteral(std::string_view aText, std::string& aLiteral) {
    aLiteral = "'";
    for (const char ch : aText) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return false;
        if (c < 0x20 && c != '\t')
            aLiteral += "' || ASCII_CHAR(" + std::to_string(c) + ") || '";
        else if (c == '\'')
            aLiteral += "''";
        else
            aLiteral += ch;
    }
    aLiteral += "'";
    return true;
}

std::string qorHexLiteral(std::string_view aBytes) {
    if (aBytes.empty()) return "''";
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "X'";
    for (unsigned char c : aBytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s + "'";
}

std::string qorDateTimeLiteral(const TQORValueView& v, const TScriptOptions& o) {
    const bool fraction = v.TimeStamp.Time.Fraction != 0;
    std::string format;
    switch (v.Kind) {
        case vkDate: format = o.DateFormat.empty() ? "dd/mm/yyyy" : o.DateFormat; break;
        case vkTime: format = !o.TimeFormat.empty() ? o.TimeFormat : fraction ? "hh:mm:ss.ffff" : "hh:mm:ss"; break;
        default:
            format = !o.DateTimeFormat.empty() ? o.DateTimeFormat
                     : fraction               ? "dd/mm/yyyy hh:mm:ss.ffff"
                                              : "dd/mm/yyyy hh:mm:ss";
            break;
    }
    return qorQuotedStr(qorFormatDateTime(format, v.TimeStamp), dbInterBase);
}

}  // namespace qor
