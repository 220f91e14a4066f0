#include "qorValueCompare.h"

#include "qorIBSQL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qor {

namespace {

enum class TValueClass { Null, Number, Text, Date, Time, TimeStamp, Boolean, Other };

TValueClass ClassOf(TQORValueKind aKind) {
    switch (aKind) {
        case vkNull: return TValueClass::Null;
        case vkInteger:
        case vkFloat:
        case vkDouble: return TValueClass::Number;
        case vkText:
        case vkBytes: return TValueClass::Text;
        case vkDate: return TValueClass::Date;
        case vkTime: return TValueClass::Time;
        case vkTimeStamp: return TValueClass::TimeStamp;
        case vkBoolean: return TValueClass::Boolean;
    }
    return TValueClass::Other;
}

template <typename T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Exact numbers of any scale compare exactly; a floating value against another number by value.
int CompareNumbers(const TQORValueView& m, const TQORValueView& t) {
    if (m.Kind == vkInteger && t.Kind == vkInteger) {
        if (m.Scale == t.Scale) return Sign(m.Int, t.Int);
        // The value with more decimals is divided down (never multiplied, which could overflow):
        // the quotient decides, or when it equals the other value the remainder's sign does.
        const bool masterFiner = m.Scale < t.Scale;
        const std::int64_t fine = masterFiner ? m.Int : t.Int, coarse = masterFiner ? t.Int : m.Int;
        const int digits = std::abs(m.Scale - t.Scale);
        std::int64_t quotient = 0, remainder = fine;  // beyond 18 digits the whole value is fraction
        if (digits <= 18) {
            std::int64_t power = 1;
            for (int i = 0; i < digits; ++i) power *= 10;
            quotient = fine / power;
            remainder = fine % power;
        }
        const int fineOrder = quotient != coarse ? Sign(quotient, coarse) : Sign<std::int64_t>(remainder, 0);
        return masterFiner ? fineOrder : -fineOrder;
    }
    // A master value compares as what the target column would hold after writing it there.
    const bool targetFloating = t.Kind == vkFloat || t.Kind == vkDouble;
    if (targetFloating) {
        double mv = m.Dbl;
        if (m.Kind == vkInteger) {
            mv = static_cast<double>(m.Int);
            if (m.Scale < 0 && m.Scale >= -22) mv /= std::pow(10.0, -m.Scale);
            if (m.Scale > 0 && m.Scale <= 22) mv *= std::pow(10.0, m.Scale);
        }
        if (t.Kind == vkFloat) mv = static_cast<float>(mv);
        return Sign(mv, t.Dbl);
    }
    if (t.Kind == vkInteger && t.Scale <= 0 && t.Scale >= -18) {
        const double scaled = std::round(m.Dbl * std::pow(10.0, -t.Scale));
        if (std::fabs(scaled) < 9.2e18) return Sign(static_cast<std::int64_t>(scaled), t.Int);
    }
    auto value = [](const TQORValueView& v) -> long double {
        if (v.Kind != vkInteger) return v.Dbl;
        return static_cast<long double>(v.Int) * std::pow(10.0L, v.Scale);
    };
    return Sign(value(m), value(t));
}

// Byte order in which the shorter value counts as padded with zero bytes: the order of the
// server's OCTETS strings, by which text keys are read.
int CompareZeroPadded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = n ? std::memcmp(a.data(), b.data(), n) : 0) return c < 0 ? -1 : 1;
    std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    if (rest.find_first_not_of('\0') == std::string_view::npos) return 0;
    return a.size() > n ? 1 : -1;
}

int CompareExact(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = n ? std::memcmp(a.data(), b.data(), n) : 0) return c < 0 ? -1 : 1;
    return Sign(a.size(), b.size());
}

std::int64_t TimeStampTicks(const TQORTimeStamp& ts) {
    const std::int64_t days = static_cast<std::int64_t>(IBEncodeDate(ts.Date));
    return days * 864000000LL + static_cast<std::int64_t>(IBEncodeTime(ts.Time));
}

std::string_view PreparedText(const TQORValueView& v, bool aFixed, const TTextRule& r) {
    std::string_view s = v.Text;
    if (v.Kind == vkBytes) {
        if (aFixed && !r.Order)
            while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
        return s;
    }
    if (r.Trim || r.Order || aFixed) s = qorTrimSpaces(s, r.Trim);
    return s;
}

}  // namespace

std::string_view qorTrimSpaces(std::string_view s, bool aLeading) {
    if (aLeading)
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int qorCompareValues(const TQORValueView& m, const TQORValueView& t, const TTextRule& r) {
    const TValueClass cm = ClassOf(m.Kind), ct = ClassOf(t.Kind);
    if (cm == TValueClass::Null || ct == TValueClass::Null) {
        if (cm == ct) return 0;
        return cm == TValueClass::Null ? -1 : 1;
    }
    const bool dateLike = (cm == TValueClass::Date || cm == TValueClass::TimeStamp) &&
                          (ct == TValueClass::Date || ct == TValueClass::TimeStamp);
    if (cm != ct && !dateLike) return 0;
    switch (cm) {
        case TValueClass::Number: return CompareNumbers(m, t);
        case TValueClass::Text: {
            // A CHAR on either side pads with blanks: trailing blanks count on neither side.
            const bool fixed = r.MasterFixed || r.TargetFixed;
            const std::string_view a = PreparedText(m, m.Kind == vkText ? fixed : r.MasterFixed, r),
                                   b = PreparedText(t, t.Kind == vkText ? fixed : r.TargetFixed, r);
            return r.Order ? CompareZeroPadded(a, b) : CompareExact(a, b);
        }
        case TValueClass::Date:
        case TValueClass::TimeStamp: {
            TQORTimeStamp a = m.TimeStamp, b = t.TimeStamp;
            if (m.Kind == vkDate) a.Time = TQORTime();
            if (t.Kind == vkDate) a.Time = b.Time = TQORTime();  // a DATE column keeps no time
            return Sign(TimeStampTicks(a), TimeStampTicks(b));
        }
        case TValueClass::Time:
            return Sign(IBEncodeTime(m.TimeStamp.Time), IBEncodeTime(t.TimeStamp.Time));
        case TValueClass::Boolean: return Sign(m.Bool, t.Bool);
        default: return 0;
    }
}

bool qorIsFixedText(const TQORField& f) { return f.FieldType() == iftChar; }

}  // namespace qor
