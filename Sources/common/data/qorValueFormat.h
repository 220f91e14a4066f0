// Texts of numbers, dates and times for generated SQL, by format patterns in the style the
// application's settings use ("0.##", "dd/mm/yyyy hh:nn:ss"). Nothing here depends on the
// process locale: the decimal separator is always "." and the date separator of "/" is always ".".
#pragma once

#include "qorQueryData.h"

#include <string>
#include <string_view>

namespace qor {

// A number by a float pattern: "0" a digit that is always written, "#" a digit written only
// when significant, "." the decimal point (at most one), "," anywhere in the integer part a
// thousands separator (written ","), "E+00" / "E-00" / "e+0"... scientific notation with at least
// as many exponent digits as zeros ("+" writes the sign of positive exponents too), text in
// apostrophes or double quotes as it is. Only the first section of "pos;neg;zero" patterns is
// used; a negative value gets a leading "-". An empty pattern gives the shortest exact text.
std::string qorFormatFloat(std::string_view aFormat, double aValue);

// A date and time by a date-time pattern: d dd (day), m mm (month; minutes right after an hour),
// yy yyyy (year), h hh (hour), n nn (minute), s ss (second), z zzz (milliseconds), f ffff
// (ten-thousandths of a second, the server's precision), "/" the date separator ".", ":" the time
// separator ":", text in apostrophes or double quotes as it is; every other character stands
// for itself. Letters are matched without regard to case.
std::string qorFormatDateTime(std::string_view aFormat, const TQORTimeStamp& aValue);

// The shortest text that reads back as exactly aValue, in scientific form without "+" and
// without leading zeros in the exponent ("1.5E-7", "2.5E300"); "E" and the exponent are left
// out when the exponent is 0 ("1.25").
std::string qorFloatExponentText(double aValue);

// The double that the Firebird server makes of a numeric literal: the digits of a literal with
// an exponent are accumulated in double arithmetic, those of a literal without one as an exact
// 64-bit integer; the value is then divided (multiplied) by a power of ten that the server builds
// from two table entries (10^(32k) and 10^j). False when the server rejects the literal (more
// than 18 digits, a scale beyond 308) or when aText is no numeric literal.
bool qorIBReadFloatLiteral(std::string_view aText, double& aValue);

// A literal that the server reads back as exactly aValue: the shortest exponent text when the
// server reads it exactly; else a 16 to 18 digit text that it does, or the sum of two such texts
// in parentheses, each followed by the shortest text in a comment ("/* ... */"). When no such
// literal exists (values near the ends of the double range) the shortest text.
std::string qorIBFloatLiteral(double aValue);
// The same for a single-precision value: the shortest text that the server's reading, rounded
// to single precision, gives back; else the exact double literal of the value.
std::string qorIBSingleFloatLiteral(float aValue);

}  // namespace qor
