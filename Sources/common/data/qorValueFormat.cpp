/*
 * Formats numbers and date-times by pattern for generated SQL, and builds float literals that the
 * Firebird server reads back as exactly the given value. qorFormatFloat parses the first pattern
 * section into a TFloatPattern and renders the magnitude with to_chars, in fixed or scientific
 * form. It then trims optional fraction zeros, pads and groups the integer digits, and joins
 * prefix, sign, number, exponent and suffix. qorIBReadFloatLiteral computes the double the server
 * makes of a literal. qorIBFloatLiteral and qorIBSingleFloatLiteral check every candidate text
 * against it: first the shortest text, then nearby 16 to 18 digit texts, then scaled or summed
 * expressions built by ExactText.
 */
#include "qorValueFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qor {

namespace {

// The parts of a float pattern that matter: the placeholders around the decimal point, the
// exponent, and the literal text before and after the number.
struct TFloatPattern {
    std::string Prefix, Suffix;
    int IntZeros = 0;    // "0" placeholders before the decimal point
    bool Thousands = false;
    int FracMin = 0;     // fraction digits always written (up to the last "0")
    int FracMax = 0;     // all fraction placeholders
    bool Scientific = false;
    bool ExpPlus = false;  // "E+": positive exponents get a "+"
    char ExpLetter = 'E';
    int ExpDigits = 0;
};

TFloatPattern ParseFloatPattern(std::string_view aFormat) {
    TFloatPattern p;
    bool seenNumber = false, inFraction = false;
    // Literal characters go to Prefix until the first placeholder or decimal point, then to
    // Suffix, so "'$'0.00' USD'" splits into "$" and " USD".
    std::string* literal = &p.Prefix;
    for (std::size_t i = 0; i < aFormat.size(); ++i) {
        const char c = aFormat[i];
        if (c == ';') break;  // only the first section
        // An unclosed quote takes the rest of the pattern; otherwise i lands on the closing quote
        // and the loop's ++i skips it.
        if (c == '\'' || c == '"') {
            const std::size_t end = aFormat.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? aFormat.size() : end;
            literal->append(aFormat.substr(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        // Once the exponent has been read, further digits and points are ordinary literal text.
        if (!p.Scientific && (c == '0' || c == '#')) {
            seenNumber = true;
            literal = &p.Suffix;
            if (inFraction) {
                ++p.FracMax;
                // FracMin follows the last "0" seen, so "0.0#0#" gives FracMax 4 and FracMin 3.
                if (c == '0') p.FracMin = p.FracMax;
            } else if (c == '0') {
                ++p.IntZeros;
            }
            continue;
        }
        if (!p.Scientific && c == '.' && !inFraction) {
            inFraction = true;
            seenNumber = true;
            literal = &p.Suffix;
            continue;
        }
        // A comma inside the fraction is not a separator and falls through to literal text.
        if (!p.Scientific && c == ',' && !inFraction) {
            p.Thousands = true;
            continue;
        }
        // E counts as an exponent only after a placeholder and before a sign; "0.0E+00" gives
        // ExpDigits 2. The --i undoes the loop's ++i, so the character after the zeros is read
        // next.
        if (seenNumber && !p.Scientific && (c == 'E' || c == 'e') && i + 1 < aFormat.size() &&
            (aFormat[i + 1] == '+' || aFormat[i + 1] == '-')) {
            p.Scientific = true;
            p.ExpLetter = c;
            p.ExpPlus = aFormat[i + 1] == '+';
            i += 2;
            while (i < aFormat.size() && aFormat[i] == '0') {
                ++p.ExpDigits;
                ++i;
            }
            --i;
            continue;
        }
        literal->push_back(c);
    }
    return p;
}

// The 400-byte buffer takes the fixed text of the largest doubles; an empty string results when
// the text does not fit.
std::string FixedDigits(double aMagnitude, int aDecimals) {
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, aMagnitude, std::chars_format::fixed, aDecimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

// Splits "123.4500" into integer and fraction digits and drops fraction zeros beyond aMin.
void SplitDigits(const std::string& aText, int aMin, std::string& aInt, std::string& aFrac) {
    // With aMin 2, "123.4500" gives "123" and "45"; with aMin 3 it gives "450". A text without a
    // point gives an empty fraction.
    const std::size_t dot = aText.find('.');
    aInt = aText.substr(0, dot);
    aFrac = dot == std::string::npos ? std::string() : aText.substr(dot + 1);
    while (static_cast<int>(aFrac.size()) > aMin && aFrac.back() == '0') aFrac.pop_back();
}

// A comma goes before each digit whose remaining count is a multiple of three: "1234567" gives
// commas at positions 1 and 4, "1,234,567".
std::string GroupThousands(const std::string& aDigits) {
    std::string out;
    const std::size_t n = aDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i && (n - i) % 3 == 0) out += ',';
        out += aDigits[i];
    }
    return out;
}

// aPad zero-pads to two digits; values above 99 are written whole.
std::string TwoDigits(int aValue, bool aPad) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, aPad ? "%02d" : "%d", aValue);
    return buffer;
}

}  // namespace

// to_chars gives the shortest round-trip text: "1.5e-07" becomes "1.5E-7", "1.25e+00" becomes
// "1.25". Zeros are stripped only when a point exists, so "1e+10" keeps its "1".
std::string qorFloatExponentText(double aValue) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::scientific);
    const std::string text(buffer, r.ptr);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;  // nan, inf
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    return exponent == 0 ? mantissa : mantissa + "E" + std::to_string(exponent);
}

std::string qorFormatFloat(std::string_view aFormat, double aValue) {
    // An empty pattern and nan or inf both fall back to the shortest exponent text.
    if (aFormat.empty()) return qorFloatExponentText(aValue);
    if (!std::isfinite(aValue)) return qorFloatExponentText(aValue);
    const TFloatPattern p = ParseFloatPattern(aFormat);
    const double magnitude = std::fabs(aValue);
    std::string intDigits, fracDigits, exponentText;
    if (p.Scientific) {
        char buffer[400];
        // FracMax is the precision, so the mantissa is rounded there: "0.00E+00" with 12345 gives
        // "1.23e+04", split into "1" and "23", then "E+04".
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                     p.FracMax);
        const std::string text(buffer, r.ptr);
        const std::size_t e = text.find('e');
        SplitDigits(text.substr(0, e), p.FracMin, intDigits, fracDigits);
        const int exponent = std::atoi(text.c_str() + e + 1);
        std::string digits = std::to_string(std::abs(exponent));
        if (static_cast<int>(digits.size()) < p.ExpDigits)
            digits.insert(0, static_cast<std::size_t>(p.ExpDigits) - digits.size(), '0');
        exponentText = std::string(1, p.ExpLetter) + (exponent < 0 ? "-" : p.ExpPlus ? "+" : "") + digits;
    } else {
        SplitDigits(FixedDigits(magnitude, p.FracMax), p.FracMin, intDigits, fracDigits);
        // With no "0" before the point a zero integer part is dropped, so "#.##" writes 0.5 as
        // ".5".
        if (intDigits == "0" && p.IntZeros == 0) intDigits.clear();
    }
    if (static_cast<int>(intDigits.size()) < p.IntZeros)
        intDigits.insert(0, static_cast<std::size_t>(p.IntZeros) - intDigits.size(), '0');
    if (p.Thousands) intDigits = GroupThousands(intDigits);
    std::string number = intDigits;
    if (!fracDigits.empty()) number += "." + fracDigits;
    // A pattern of only "#" placeholders can leave no digits, e.g. 0 by "#"; "0" is written then.
    if (number.empty()) number = "0";
    // No sign when every written digit is zero: -0.001 by "0.00" gives "0.00", not "-0.00".
    const bool zero = number.find_first_of("123456789") == std::string::npos;
    return p.Prefix + (aValue < 0 && !zero ? "-" : "") + number + exponentText + p.Suffix;
}

std::string qorFormatDateTime(std::string_view aFormat, const TQORTimeStamp& aValue) {
    const TQORDate& d = aValue.Date;
    const TQORTime& t = aValue.Time;
    std::string out;
    // Only d, y, m and h change this flag, so separators and n, s, z, f between "hh" and "mm" keep
    // the minutes meaning.
    bool afterHour = false;  // "m" right after an hour means minutes
    std::size_t i = 0;
    while (i < aFormat.size()) {
        const char c = aFormat[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = aFormat.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? aFormat.size() : end;
            out.append(aFormat.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t run = 1;
        while (i + run < aFormat.size() && std::tolower(static_cast<unsigned char>(aFormat[i + run])) == lower) ++run;
        switch (lower) {
            case 'd':
                out += TwoDigits(d.Day, run >= 2);
                afterHour = false;
                break;
            case 'y':
                // "yyy" or longer writes four digits; "y" and "yy" both write the last two,
                // zero-padded.
                if (run >= 3) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "%04d", d.Year);
                    out += buffer;
                } else {
                    out += TwoDigits(d.Year % 100, true);
                }
                afterHour = false;
                break;
            case 'm':
                out += TwoDigits(afterHour ? t.Minute : d.Month, run >= 2);
                afterHour = false;
                break;
            case 'h':
                out += TwoDigits(t.Hour, run >= 2);
                afterHour = true;
                break;
            case 'n': out += TwoDigits(t.Minute, run >= 2); break;
            case 's': out += TwoDigits(t.Second, run >= 2); break;
            case 'z': {
                char buffer[16];
                // Fraction is in ten-thousandths; dividing by ten gives milliseconds: 1234 gives
                // "123" by "zzz".
                std::snprintf(buffer, sizeof buffer, run >= 3 ? "%03d" : "%d", t.Fraction / 10);
                out += buffer;
                break;
            }
            case 'f': {
                char buffer[16];
                // The fraction is padded to four digits and its first run digits are kept:
                // Fraction 500 gives "0500", and "ff" gives "05". Longer runs still write four.
                std::snprintf(buffer, sizeof buffer, "%04d", t.Fraction);
                out.append(buffer, std::min<std::size_t>(run, 4));
                break;
            }
            // Each "/" becomes "."; the quotes and letters above are the only other special
            // characters.
            case '/': out.append(run, '.'); break;
            default: out.append(aFormat.substr(i, run)); break;
        }
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// numeric literals as the Firebird server reads them

namespace {

// 10^n as the server builds it: an entry of 10^(32k) times an entry of 10^j (n = 32k + j).
double ServerPowerOfTen(int n) {
    static const double upper[] = {1e0, 1e32, 1e64, 1e96, 1e128, 1e160, 1e192, 1e224, 1e256, 1e288};
    static const double lower[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                   1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    // n >> 5 picks the 10^(32k) entry and n & 31 the rest: n = 45 gives 1e32 * 1e13. Callers keep
    // n at most kMaxServerScale, so the upper index stays at most 9.
    return upper[n >> 5] * lower[n & 31];
}

// qorIBReadFloatLiteral rejects literals with more digits than this, leading zeros counted.
constexpr int kMaxLiteralDigits = 18;
constexpr int kMaxServerScale = 308;

// "d.ddd" + "E" + exponent (none when 0) of a mantissa's digits, trailing zeros dropped.
std::string MantissaText(bool aNegative, std::string aDigits, int aExponent) {
    while (aDigits.size() > 1 && aDigits.back() == '0') aDigits.pop_back();
    // Digits "12500" with exponent 3 become "1.25E3"; a single digit gets no point.
    std::string text = aNegative ? "-" : "";
    text += aDigits.substr(0, 1);
    if (aDigits.size() > 1) text += "." + aDigits.substr(1);
    if (aExponent != 0) text += "E" + std::to_string(aExponent);
    return text;
}

// The significant digits and the decimal exponent of |aValue| rounded to aDigits digits.
void ScientificDigits(double aValue, int aDigits, std::string& aMantissa, int& aExponent) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(aValue), std::chars_format::scientific,
                                 aDigits - 1);
    const std::string text(buffer, r.ptr);
    const std::size_t e = text.find('e');
    aMantissa.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') aMantissa += text[i];
    aExponent = std::atoi(text.c_str() + e + 1);
}

bool ServerReadsExactly(const std::string& aText, double aValue) {
    double back = 0;
    return qorIBReadFloatLiteral(aText, back) && back == aValue;
}

// A text of 16 to 18 significant digits near aValue that the server reads as aValue; "" if none.
std::string SearchExactText(double aValue) {
    // Each width is searched in the order 17, 16, 18, with candidates at offsets 0, +1, -1, +2, -2
    // up to ±8 around the rounded digits.
    for (int digits : {17, 16, 18}) {
        std::string mantissa;
        int exponent = 0;
        ScientificDigits(aValue, digits, mantissa, exponent);
        const long long base = std::stoll(mantissa);
        for (int step = 0; step <= 16; ++step) {
            const long long candidate = base + (step % 2 ? (step + 1) / 2 : -(step / 2));
            const std::string candidateDigits = std::to_string(candidate);
            // A candidate whose digit count changed, e.g. 99999999999999999 + 1, would no longer
            // match the exponent, so it is skipped.
            if (static_cast<int>(candidateDigits.size()) != digits) continue;
            const std::string text = MantissaText(aValue < 0, candidateDigits, exponent);
            if (ServerReadsExactly(text, aValue)) return text;
        }
    }
    return {};
}

constexpr const char* kTwoPow53 = "9007199254740992";  // 2^53, read exactly as an integer
constexpr double kTwoPow53Value = 9007199254740992.0;

// A literal (or an expression of literals) that the server evaluates to exactly aValue; "" if none.
std::string ExactText(double aValue, int aDepth = 0) {
    const std::string shortest = qorFloatExponentText(aValue);
    if (ServerReadsExactly(shortest, aValue)) return shortest;
    std::string text = SearchExactText(aValue);
    // Depth above two stops the search for expressions, which keeps the recursion of the scaled
    // and summed forms bounded.
    if (!text.empty() || aDepth > 2) return text;
    // Far from 1 the server's powers of ten are out of reach or inexact: the value is scaled by
    // powers of two, which multiply and divide exactly.
    const double magnitude = std::fabs(aValue);
    if (magnitude < 1e-200 || magnitude > 1e200) {
        int steps = 0;
        double scaled = aValue;
        while (std::fabs(scaled) < 1e-200 && steps < 20) scaled *= kTwoPow53Value, ++steps;
        while (std::fabs(scaled) > 1e200 && steps > -20) scaled /= kTwoPow53Value, --steps;
        text = ExactText(scaled, aDepth + 1);
        if (text.empty()) return text;
        // Each step is undone in the literal: a multiplication by 2^53 becomes a division, applied
        // left to right after the inner text.
        for (int i = 0; i < std::abs(steps); ++i) text += (steps > 0 ? " / " : " * ") + std::string(kTwoPow53);
        return "(" + text + ")";
    }
    // A sum the server computes exactly: a head of 15 (or 12) digits plus the remainder, which is
    // itself a double with few significant digits (the head lies within a factor two of the value).
    for (int digits : {15, 12}) {
        std::string mantissa;
        int exponent = 0;
        ScientificDigits(aValue, digits, mantissa, exponent);
        const std::string head = MantissaText(aValue < 0, mantissa, exponent);
        double headValue = 0;
        if (!qorIBReadFloatLiteral(head, headValue)) continue;
        const double rest = aValue - headValue;
        // The split is used only when it is exact both ways and the rest is nonzero. The rest's
        // magnitude is searched for recursively, and its sign becomes the operator.
        if (rest == 0 || headValue + rest != aValue || aValue - rest != headValue) continue;
        const std::string restText = ExactText(std::fabs(rest), aDepth + 1);
        if (!restText.empty()) return "(" + head + (rest < 0 ? " - " : " + ") + restText + ")";
    }
    return {};
}

}  // namespace

bool qorIBReadFloatLiteral(std::string_view aText, double& aValue) {
    // An optional sign is followed by digits with at most one point. Anything after the number
    // must be an E exponent running to the end of the text.
    std::size_t i = 0;
    const bool negative = i < aText.size() && aText[i] == '-';
    if (negative || (i < aText.size() && aText[i] == '+')) ++i;
    std::string digits;
    int fraction = 0;
    bool point = false;
    for (; i < aText.size(); ++i) {
        const char c = aText[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty() || digits.size() > static_cast<std::size_t>(kMaxLiteralDigits)) return false;
    int scale = fraction;
    double value = 0;
    if (i < aText.size()) {
        if (aText[i] != 'E' && aText[i] != 'e') return false;
        int exponent = 0;
        const char* first = aText.data() + i + 1;
        if (first < aText.data() + aText.size() && *first == '+') ++first;
        const auto r = std::from_chars(first, aText.data() + aText.size(), exponent);
        if (r.ec != std::errc() || r.ptr != aText.data() + aText.size()) return false;
        // The scale is fraction digits minus exponent: "1.25E3" gives digits "125" and scale -1,
        // so 125 * 10 = 1250.
        scale -= exponent;
        for (char c : digits) value = value * 10 + (c - '0');
    } else {
        // Without an exponent the digits, at most 18, fit a 64-bit integer exactly and are
        // converted to double once.
        value = static_cast<double>(std::stoll(digits));
    }
    if (std::abs(scale) > kMaxServerScale) return false;
    if (scale > 0) value /= ServerPowerOfTen(scale);
    if (scale < 0) value *= ServerPowerOfTen(-scale);
    // An overflow to infinity by the multiplication counts as a rejected literal.
    if (!std::isfinite(value)) return false;
    aValue = negative ? -value : value;
    return true;
}

std::string qorIBFloatLiteral(double aValue) {
    const std::string shortest = qorFloatExponentText(aValue);
    // Non-finite values and values whose shortest text already reads back exactly need no search.
    if (!std::isfinite(aValue) || ServerReadsExactly(shortest, aValue)) return shortest;
    const std::string exact = ExactText(aValue);
    // The shortest text follows the exact literal in an SQL comment; when no exact literal is
    // found, the shortest text is returned bare.
    return exact.empty() ? shortest : exact + " /* " + shortest + " */";
}

std::string qorIBSingleFloatLiteral(float aValue) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::scientific);
    std::string text(buffer, r.ptr);
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string mantissa;
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] != '.' && text[i] != '-') mantissa += text[i];
        text = MantissaText(aValue < 0, mantissa, std::atoi(text.c_str() + e + 1));
        double back = 0;
        // The text is accepted when the server's double, narrowed to float, equals aValue;
        // otherwise the double path is taken.
        if (qorIBReadFloatLiteral(text, back) && static_cast<float>(back) == aValue) return text;
    }
    return qorIBFloatLiteral(static_cast<double>(aValue));
}

}  // namespace qor
