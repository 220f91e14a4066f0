/*
 * Implements the value plumbing shared by fields and parameters: a line list that reports each
 * change, text forms of dates, times and exact decimals, and typed conversions that all start from
 * the one TQORValueView a field or parameter returns. Conversions between decimals and binary
 * floating point go through shortest or decimal text, so a float reads back as the decimal it
 * prints as. Field and parameter lookups bound-check indexes and match names with qorSameText.
 * TQORParams::Rebuild carries existing parameter values over to a new marker list: by name, and by
 * position for unnamed markers.
 */
#include "qorQueryData.h"

#include "qorUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace qor {

namespace {

// Strips whitespace at both ends, so texts such as " 12.5 " convert as "12.5".
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// std::to_chars without a precision writes the shortest text that reads back to the same value, so
// 0.1f gives "0.1" rather than its widened binary digits; 64 chars hold any float or double.
template <typename T>
std::string ShortestText(T aValue) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return std::string(buffer, result.ptr);
}

// Reads an unsigned number of at most aMaxDigits digits at aText[aPos]; false when none is there.
bool ReadNumber(std::string_view aText, std::size_t& aPos, int& aValue, std::size_t aMaxDigits = 9) {
    // The default of nine digits keeps aValue within int: 999999999 is below 2^31. Reading stops
    // at the first non-digit and leaves aPos there.
    const std::size_t start = aPos;
    aValue = 0;
    while (aPos < aText.size() && aPos - start < aMaxDigits && std::isdigit(static_cast<unsigned char>(aText[aPos])))
        aValue = aValue * 10 + (aText[aPos++] - '0');
    return aPos > start;
}

// Needs year-month-day separated by '-'; a failed step may leave aPos moved, so callers start
// again from their own position. The date must also pass QORIsValidDate, so day 30 in month 2 is
// rejected.
bool ParseDate(std::string_view aText, std::size_t& aPos, TQORDate& aDate) {
    return ReadNumber(aText, aPos, aDate.Year) && aPos < aText.size() && aText[aPos++] == '-' &&
           ReadNumber(aText, aPos, aDate.Month) && aPos < aText.size() && aText[aPos++] == '-' &&
           ReadNumber(aText, aPos, aDate.Day) && QORIsValidDate(aDate);
}

// Reset first so that the seconds and fraction, which are optional, read as zero when the text
// stops after the minutes.
bool ParseTime(std::string_view aText, std::size_t& aPos, TQORTime& aTime) {
    aTime = TQORTime();
    if (!ReadNumber(aText, aPos, aTime.Hour) || aPos >= aText.size() || aText[aPos++] != ':' ||
        !ReadNumber(aText, aPos, aTime.Minute))
        return false;
    if (aPos < aText.size() && aText[aPos] == ':') {
        ++aPos;
        if (!ReadNumber(aText, aPos, aTime.Second)) return false;
        if (aPos < aText.size() && aText[aPos] == '.') {
            ++aPos;
            const std::size_t start = aPos;
            int digits = 0;
            if (!ReadNumber(aText, aPos, digits, 4)) return false;
            // Pads the fraction to ten-thousandths: ".5" reads 5 from one digit and becomes 5000.
            // At most four digits are read, and the loop below skips any further ones, so
            // ".123456" gives 1234 (truncated, not rounded).
            for (std::size_t n = aPos - start; n < 4; ++n) digits *= 10;
            aTime.Fraction = digits;
            while (aPos < aText.size() && std::isdigit(static_cast<unsigned char>(aText[aPos]))) ++aPos;
        }
    }
    return QORIsValidTime(aTime);
}

// Powers of ten from 10^0 to 10^18, the largest one that fits in int64.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

// The exact decimal of a shortest floating point text such as "1.5e-07" or "-2e+20": the
// mantissa's digits with the exponent moved into the scale, multiplied out when positive.
bool ScaledFromFloatText(const std::string& aText, TQORScaledInt& aValue) {
    // With no exponent e is npos, and substr(0, npos) parses the whole text.
    const std::size_t e = aText.find_first_of("eE");
    if (!QORStrToScaled(std::string_view(aText).substr(0, e), aValue)) return false;
    if (e == std::string::npos) return true;
    int exponent = 0;
    // std::from_chars does not accept a leading '+', so it is stepped over; a '-' is left for
    // from_chars to read.
    const char* begin = aText.data() + e + 1 + (aText.size() > e + 1 && aText[e + 1] == '+' ? 1 : 0);
    const auto r = std::from_chars(begin, aText.data() + aText.size(), exponent);
    if (r.ec != std::errc() || r.ptr != aText.data() + aText.size()) return false;
    // The exponent is folded into the scale. For "1.5e-07" the mantissa is 15 with scale -1,
    // giving scale -8. A positive result is multiplied out into the value, so the scale ends at
    // zero or below. "2e+20" fails because 2*10^19 does not fit.
    int scale = aValue.Scale + exponent;
    for (; scale > 0; --scale) {
        if (aValue.Value > std::numeric_limits<std::int64_t>::max() / 10 ||
            aValue.Value < std::numeric_limits<std::int64_t>::min() / 10)
            return false;
        aValue.Value *= 10;
    }
    aValue.Scale = scale;
    return true;
}

// Bounds-checks an index, throwing a message that gives the count. The item is dereferenced
// because the lists hold pointers.
template <typename TList>
auto& ItemAt(const TList& aItems, int aIndex, const char* aWhat) {
    if (aIndex < 0 || static_cast<std::size_t>(aIndex) >= aItems.size())
        throw EQORError(std::string(aWhat) + " index " + std::to_string(aIndex) + " out of range (count " +
                        std::to_string(aItems.size()) + ")");
    return *aItems[static_cast<std::size_t>(aIndex)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQORStrings

void TQORStrings::Changed() {
    // Each of Clear, Add and SetText fires the callback exactly once, after the lines have
    // changed.
    if (OnChange) OnChange();
}

void TQORStrings::Clear() {
    fLines.clear();
    Changed();
}

void TQORStrings::Add(const std::string& aLine) {
    fLines.push_back(aLine);
    Changed();
}

void TQORStrings::SetText(const std::string& aText) {
    // The text is kept as a single line and is not split at line breaks.
    fLines.assign(1, aText);
    Changed();
}

std::string TQORStrings::Text() const {
    // Lines are joined with "\r\n" between them and no break at the end; an empty list gives "".
    std::string text;
    for (std::size_t i = 0; i < fLines.size(); ++i) {
        if (i) text += "\r\n";
        text += fLines[i];
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// texts of values

std::string QORDateToStr(const TQORDate& aDate) {
    char buffer[32];
    // Zero-padded to four year digits and two month and day digits.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", aDate.Year, aDate.Month, aDate.Day);
    return buffer;
}

std::string QORTimeToStr(const TQORTime& aTime) {
    char buffer[32];
    // The fraction is printed as four digits of 1/10000 s.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%04d", aTime.Hour, aTime.Minute, aTime.Second,
                  aTime.Fraction);
    return buffer;
}

std::string QORTimeStampToStr(const TQORTimeStamp& aTimeStamp) {
    return QORDateToStr(aTimeStamp.Date) + " " + QORTimeToStr(aTimeStamp.Time);
}

std::string QORScaledToStr(const TQORScaledInt& aValue) {
    const bool negative = aValue.Value < 0;
    // The magnitude as unsigned, so that the smallest BIGINT is shown too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(aValue.Value) : static_cast<std::uint64_t>(aValue.Value);
    std::string digits = std::to_string(magnitude);
    // A positive scale appends zeros, so {7, 2} gives "700"; zero gets none, so it stays "0".
    if (aValue.Scale > 0 && magnitude != 0) digits.append(static_cast<std::size_t>(aValue.Scale), '0');
    if (aValue.Scale < 0) {
        const std::size_t decimals = static_cast<std::size_t>(-aValue.Scale);
        // Left-pads so that a digit stays before the point. For {5, -3}, "5" becomes "0005" and
        // then "0.005"; {12345, -2} gives "123.45".
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
    }
    return negative ? "-" + digits : digits;
}

bool QORStrToScaled(std::string_view aText, TQORScaledInt& aValue) {
    // Accepts one optional sign, digits and at most one point; the scale is minus the number of
    // digits after the point. "-12.50" gives Value -1250, Scale -2, with the trailing zero kept.
    // "." alone or a second point fails.
    std::string_view s = TrimView(aText);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::uint64_t magnitude = 0;
    int scale = 0;
    bool point = false, anyDigit = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        anyDigit = true;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        if (point) --scale;
    }
    // A negative magnitude may reach 2^63, so the smallest int64 parses; a positive one stops at
    // 2^63-1.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    if (!anyDigit || magnitude > limit) return false;
    // Negated in unsigned arithmetic, because negating 2^63 as a signed value would overflow.
    aValue.Value = negative ? static_cast<std::int64_t>(std::uint64_t(0) - magnitude) : static_cast<std::int64_t>(magnitude);
    aValue.Scale = scale;
    return true;
}

bool QORIsValidDate(const TQORDate& aDate) {
    // Years 1 to 9999 with the Gregorian leap rule: divisible by 4, except centuries that are not
    // divisible by 400.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (aDate.Year < 1 || aDate.Year > 9999 || aDate.Month < 1 || aDate.Month > 12 || aDate.Day < 1) return false;
    const bool leap = (aDate.Year % 4 == 0 && aDate.Year % 100 != 0) || aDate.Year % 400 == 0;
    return aDate.Day <= kDays[aDate.Month - 1] + (aDate.Month == 2 && leap ? 1 : 0);
}

bool QORIsValidTime(const TQORTime& aTime) {
    return aTime.Hour >= 0 && aTime.Hour < 24 && aTime.Minute >= 0 && aTime.Minute < 60 && aTime.Second >= 0 &&
           aTime.Second < 60 && aTime.Fraction >= 0 && aTime.Fraction < 10000;
}

void QORCheckDate(const TQORDate& aDate, const std::string& aWhat) {
    // aWhat names the value in the message, in parentheses, when it is not empty.
    if (!QORIsValidDate(aDate))
        throw EQORError("Invalid date " + QORDateToStr(aDate) + (aWhat.empty() ? "" : " (" + aWhat + ")"));
}

void QORCheckTime(const TQORTime& aTime, const std::string& aWhat) {
    if (!QORIsValidTime(aTime))
        throw EQORError("Invalid time " + QORTimeToStr(aTime) + (aWhat.empty() ? "" : " (" + aWhat + ")"));
}

// ---------------------------------------------------------------------------------------------
// TQORValueAccess

std::string TQORValueAccess::AsString() const { return QORViewToStr(View()); }

// NULL gives an empty string, so here it cannot be told apart from empty text. A float is narrowed
// back before printing, so the shortest float text is used rather than that of its widened double.
std::string QORViewToStr(const TQORValueView& v) {
    switch (v.Kind) {
        case vkNull: return "";
        case vkInteger: return QORScaledToStr({v.Int, v.Scale});
        case vkFloat: return ShortestText(static_cast<float>(v.Dbl));
        case vkDouble: return ShortestText(v.Dbl);
        case vkText:
        case vkBytes: return std::string(v.Text);
        case vkDate: return QORDateToStr(v.TimeStamp.Date);
        case vkTime: return QORTimeToStr(v.TimeStamp.Time);
        case vkTimeStamp: return QORTimeStampToStr(v.TimeStamp);
        case vkBoolean: return v.Bool ? "TRUE" : "FALSE";
    }
    return "";
}

TQORScaledInt TQORValueAccess::AsScaled() const {
    const TQORValueView v = View();
    TQORScaledInt result;
    switch (v.Kind) {
        case vkNull: return result;
        case vkInteger: return {v.Int, v.Scale};
        case vkBoolean: return {v.Bool ? 1 : 0, 0};
        case vkFloat:
        case vkDouble:
            if (ScaledFromFloatText(AsString(), result)) return result;
            break;
        case vkText:
            if (QORStrToScaled(v.Text, result)) return result;
            break;
        default: break;
    }
    throw EQORError("Cannot convert " + Describe() + " value \"" + AsString() +
                    "\" to an exact number (64-bit integer with a decimal scale)");
}

// Floats are rounded half away from zero by llround. The negated comparison also rejects NaN, and
// 9.2e18 stays below the int64 maximum of about 9.22e18.
std::int64_t TQORValueAccess::AsInt64() const {
    const TQORValueView v = View();
    if (v.Kind == vkFloat || v.Kind == vkDouble) {
        if (!(std::fabs(v.Dbl) < 9.2e18)) throw EQORError("Integer overflow in " + Describe());
        return std::llround(v.Dbl);
    }
    TQORScaledInt s = AsScaled();
    // A positive scale is multiplied out, with an overflow check before the multiply.
    if (s.Scale > 0) {
        if (s.Scale > 18) throw EQORError("Integer overflow in " + Describe());
        const std::int64_t factor = kPow10[s.Scale];
        if (s.Value > std::numeric_limits<std::int64_t>::max() / factor ||
            s.Value < std::numeric_limits<std::int64_t>::min() / factor)
            throw EQORError("Integer overflow in " + Describe());
        return s.Value * factor;
    }
    if (s.Scale == 0) return s.Value;
    if (s.Scale < -18) return 0;
    const std::int64_t divisor = kPow10[-s.Scale];
    // A negative scale is divided out. For {1250, -2} the quotient is 12 and the remainder 50, and
    // 100 >= 100 makes 13; {-1250, -2} likewise gives -13.
    std::int64_t quotient = s.Value / divisor;
    const std::int64_t remainder = s.Value % divisor;
    // Half away from zero; |remainder| * 2 cannot overflow as |remainder| < 10^18.
    if (remainder * 2 >= divisor) ++quotient;
    if (remainder * 2 <= -divisor) --quotient;
    return quotient;
}

// The same rounding as AsInt64, then narrowed; anything outside the int32 range throws instead of
// wrapping.
std::int32_t TQORValueAccess::AsInteger() const {
    const std::int64_t value = AsInt64();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw EQORError("Integer overflow in " + Describe());
    return static_cast<std::int32_t>(value);
}

// NULL reads as 0 and booleans as 0 or 1. Integers with scale 0 convert directly; scaled integers
// and text must parse completely as a number.
double TQORValueAccess::AsDouble() const {
    const TQORValueView v = View();
    switch (v.Kind) {
        case vkNull: return 0;
        case vkFloat:
        case vkDouble: return v.Dbl;
        case vkBoolean: return v.Bool ? 1 : 0;
        case vkInteger:
            if (v.Scale == 0) return static_cast<double>(v.Int);
            [[fallthrough]];
        case vkText: {
            // Through the decimal text, so that the result is the correctly rounded double.
            const std::string text = v.Kind == vkText ? std::string(TrimView(v.Text)) : QORScaledToStr({v.Int, v.Scale});
            double result = 0;
            // Skips a leading '+', which std::from_chars does not accept.
            const char* begin = text.data() + (text.size() > 0 && text[0] == '+' ? 1 : 0);
            const auto r = std::from_chars(begin, text.data() + text.size(), result);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return result;
            break;
        }
        default: break;
    }
    throw EQORError("Cannot convert " + Describe() + " value \"" + AsString() + "\" to a floating point number");
}

// Text may be TRUE or FALSE (compared with qorSameText) or 1 or 0. An integer is true when its raw
// value is non-zero, whatever its scale. Floats, dates and bytes throw.
bool TQORValueAccess::AsBoolean() const {
    const TQORValueView v = View();
    switch (v.Kind) {
        case vkNull: return false;
        case vkBoolean: return v.Bool;
        case vkInteger: return v.Int != 0;
        case vkText: {
            const std::string_view t = TrimView(v.Text);
            if (qorSameText(t, "TRUE") || t == "1") return true;
            if (qorSameText(t, "FALSE") || t == "0") return false;
            break;
        }
        default: break;
    }
    throw EQORError("Cannot convert " + Describe() + " value \"" + AsString() + "\" to a boolean");
}

// Date and time kinds return the whole stamp, so the part that was not set keeps what the view
// holds. Text may be a date, a date followed by a time after ' ' or 'T', or a time alone, which
// gets a default TQORDate.
TQORTimeStamp TQORValueAccess::AsTimeStamp() const {
    const TQORValueView v = View();
    switch (v.Kind) {
        case vkNull: return {};
        case vkDate:
        case vkTime:
        case vkTimeStamp: return v.TimeStamp;
        case vkText: {
            const std::string_view t = TrimView(v.Text);
            TQORTimeStamp ts;
            std::size_t pos = 0;
            if (ParseDate(t, pos, ts.Date)) {
                if (pos == t.size()) return ts;
                // Indexing is in range here, because the check above returned when pos had reached
                // the end.
                if (t[pos] == ' ' || t[pos] == 'T') {
                    ++pos;
                    if (ParseTime(t, pos, ts.Time) && pos == t.size()) return ts;
                }
            }
            // ParseDate may have moved pos before failing, so the time-only attempt starts again
            // from the beginning.
            pos = 0;
            if (ParseTime(t, pos, ts.Time) && pos == t.size()) {
                ts.Date = TQORDate();
                return ts;
            }
            break;
        }
        default: break;
    }
    throw EQORError("Cannot convert " + Describe() + " value \"" + AsString() + "\" to a date or time");
}

// A text holding only a time gives the default date here, and a date alone gives a zero time in
// AsTime.
TQORDate TQORValueAccess::AsDate() const { return AsTimeStamp().Date; }

TQORTime TQORValueAccess::AsTime() const { return AsTimeStamp().Time; }

// ---------------------------------------------------------------------------------------------
// TQORFields

TQORField* TQORFields::FindField(std::string_view aName) const {
    // Exact matches are tried first, so when two names differ only in case the one spelled as
    // asked for wins; in each pass the first in order wins.
    for (std::size_t i = 0; i < fNames.size(); ++i)
        if (fNames[i] == aName) return fItems[i];
    for (std::size_t i = 0; i < fNames.size(); ++i)
        if (qorSameText(fNames[i], aName)) return fItems[i];
    return nullptr;
}

TQORField& TQORFields::operator[](int aIndex) const { return ItemAt(fItems, aIndex, "Field"); }

TQORField& TQORFields::FieldByName(std::string_view aName) const {
    if (TQORField* f = FindField(aName)) return *f;
    throw EQORError("Field \"" + std::string(aName) + "\" not found");
}

// ---------------------------------------------------------------------------------------------
// TQORParam

void TQORParam::SetAsString(std::string aValue) {
    TQORParamValue& v = *fValue;
    // The whole value is reset first, so nothing set for an earlier kind, such as a scale, carries
    // over.
    v = TQORParamValue();
    v.Kind = vkText;
    v.Text = std::move(aValue);
}

void TQORParam::SetAsBytes(std::string aValue) {
    TQORParamValue& v = *fValue;
    v = TQORParamValue();
    v.Kind = vkBytes;
    v.Text = std::move(aValue);
}

void TQORParam::SetAsScaled(const TQORScaledInt& aValue) {
    *fValue = TQORParamValue();
    fValue->Kind = vkInteger;
    fValue->Int = aValue.Value;
    fValue->Scale = aValue.Scale;
}

void TQORParam::SetAsFloat(float aValue) {
    *fValue = TQORParamValue();
    fValue->Kind = vkFloat;
    fValue->Dbl = aValue;
}

void TQORParam::SetAsDouble(double aValue) {
    *fValue = TQORParamValue();
    fValue->Kind = vkDouble;
    fValue->Dbl = aValue;
}

void TQORParam::SetAsBoolean(bool aValue) {
    *fValue = TQORParamValue();
    fValue->Kind = vkBoolean;
    fValue->Bool = aValue;
}

void TQORParam::SetAsDate(const TQORDate& aValue) {
    // Checked before anything is written, so a rejected date leaves the previous value as it was.
    QORCheckDate(aValue, Describe());
    *fValue = TQORParamValue();
    fValue->Kind = vkDate;
    fValue->TimeStamp.Date = aValue;
}

void TQORParam::SetAsTime(const TQORTime& aValue) {
    QORCheckTime(aValue, Describe());
    *fValue = TQORParamValue();
    fValue->Kind = vkTime;
    fValue->TimeStamp.Time = aValue;
}

void TQORParam::SetAsTimeStamp(const TQORTimeStamp& aValue) {
    QORCheckDate(aValue.Date, Describe());
    QORCheckTime(aValue.Time, Describe());
    *fValue = TQORParamValue();
    fValue->Kind = vkTimeStamp;
    fValue->TimeStamp = aValue;
}

// Copies whatever the source's view shows, of any kind, into this parameter's own value.
void TQORParam::Assign(const TQORValueAccess& aSource) { *fValue = TQORParamValue(aSource.View()); }

TQORValueView TQORParam::View() const { return TQORValueView(*fValue); }

// ---------------------------------------------------------------------------------------------
// TQORParams

TQORParam& TQORParams::operator[](int aIndex) const { return ItemAt(fItems, aIndex, "Parameter"); }

TQORParam* TQORParams::FindParam(std::string_view aName) const {
    // The first name matched by qorSameText is returned. Markers that share a name share one value
    // after Rebuild, so the first one stands for all of them.
    for (const auto& p : fItems)
        if (qorSameText(p->Name(), aName)) return p.get();
    return nullptr;
}

TQORParam& TQORParams::ParamByName(std::string_view aName) const {
    if (TQORParam* p = FindParam(aName)) return *p;
    throw EQORError("Parameter \"" + std::string(aName) + "\" not found");
}

// Rebuilds the list for a new marker list without losing values. Old named values are keyed by
// upper-cased name, and old unnamed ones are taken in order. With old params A and "" and new
// names a, "", b, A: the first reuses A's value, the second the old unnamed one, b gets a new one
// and the last shares the first's.
void TQORParams::Rebuild(const std::vector<std::string>& aNames) {
    std::map<std::string, std::shared_ptr<TQORParamValue>> named;
    std::vector<std::shared_ptr<TQORParamValue>> unnamed;
    for (const auto& p : fItems) {
        if (p->Name().empty())
            unnamed.push_back(p->fValue);
        else
            named.emplace(qorUpperCase(p->Name()), p->fValue);
    }
    std::vector<std::unique_ptr<TQORParam>> items;
    std::size_t nextUnnamed = 0;
    for (const std::string& name : aNames) {
        auto param = std::make_unique<TQORParam>(name);
        if (name.empty()) {
            // Unnamed markers beyond the old count keep the fresh value their TQORParam was built
            // with.
            if (nextUnnamed < unnamed.size()) param->fValue = unnamed[nextUnnamed++];
        } else {
            auto [it, inserted] = named.emplace(qorUpperCase(name), param->fValue);
            if (!inserted) param->fValue = it->second;  // one value for every marker of a name
        }
        items.push_back(std::move(param));
    }
    // The old TQORParam objects go away here, but values carried over live on through the shared
    // pointers now held by the new items.
    fItems = std::move(items);
}

}  // namespace qor
