// SQL literals of values: texts on one line, bytes, numbers the server reads back exactly, dates
// and times by the script options' formats.
#include "qorValueFormat.h"
#include "qorValueLiteral.h"
#include "qorValueViewKit.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;

namespace {

using namespace qor::testkit;

// Quotes are doubled, and CR and LF become ASCII_CHAR pieces joined by ||, which keeps the literal
// on one line. The tab stays inside the quotes. A text with a NUL is refused.
TEST(ValueLiteralTest, TextsStayOnOneLineAndBytesAreHex) {
    using namespace std::string_view_literals;
    std::string literal;
    ASSERT_TRUE(qorTextLiteral("it's\r\nok\tnow", literal));
    // The empty '' between the CR and LF pieces shows that the quoted text is closed and reopened
    // around each control character.
    EXPECT_EQ(literal, "'it''s' || ASCII_CHAR(13) || '' || ASCII_CHAR(10) || 'ok\tnow'");
    ASSERT_TRUE(qorTextLiteral("", literal));
    EXPECT_EQ(literal, "''");
    // The sv literal keeps the embedded NUL, where a plain char pointer would end at it.
    EXPECT_FALSE(qorTextLiteral("a\0b"sv, literal)) << "no text literal carries a NUL";
    // Bytes become upper-case hex in X'...'. Empty bytes give '' rather than X''.
    EXPECT_EQ(qorHexLiteral("\x01\xAB\x00"sv), "X'01AB00'");
    EXPECT_EQ(qorHexLiteral(""), "''");
}

// With default options, whole values print with no exponent ("3", "-42"). The others must read
// back to the same double.
TEST(ValueLiteralTest, FloatsReadBackExactlyUnlessAFormatIsSet) {
    TScriptOptions exact;
    EXPECT_EQ(qorFloatLiteral(Floating(vkDouble, 3.0), exact), "3");
    EXPECT_EQ(qorFloatLiteral(Floating(vkDouble, -42.0), exact), "-42");
    for (const double value : {0.1, 1e300, -2.5e-7, 123456789.123}) {
        double read = 0;
        ASSERT_TRUE(qorIBReadFloatLiteral(qorFloatLiteral(Floating(vkDouble, value), exact), read)) << value;
        EXPECT_EQ(read, value);
    }
    const float single = 0.1f;
    double read = 0;
    // The value read back is narrowed to float before the check, since 0.1f as a double is not
    // 0.1.
    ASSERT_TRUE(qorIBReadFloatLiteral(qorFloatLiteral(Floating(vkFloat, single), exact), read));
    EXPECT_EQ(static_cast<float>(read), single);

    // A FloatFormat pattern is used instead of the exact text: 1.5 gives "1.50".
    TScriptOptions formatted;
    formatted.FloatFormat = "0.00";
    EXPECT_EQ(qorFloatLiteral(Floating(vkDouble, 1.5), formatted), "1.50");
    TScriptOptions local;
    // With LocalSQL, 0.25 is written as a plain decimal, "0.25".
    local.LocalSQL = true;
    EXPECT_EQ(qorFloatLiteral(Floating(vkDouble, 0.25), local), "0.25");
}

// The default formats are dd.mm.yyyy and hh:nn:ss. A four-digit fraction is added only when it is
// not zero: 1230 gives ".1230" and 5 gives ".0005".
TEST(ValueLiteralTest, DatesAndTimesByTheirFormats) {
    const TQORDate day{2024, 2, 29};
    TScriptOptions defaults;
    EXPECT_EQ(qorDateTimeLiteral(When(vkDate, day), defaults), "'29.02.2024'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTime, {}, {13, 45, 10, 0}), defaults), "'13:45:10'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTime, {}, {13, 45, 10, 1230}), defaults), "'13:45:10.1230'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTimeStamp, day, {13, 45, 10, 0}), defaults), "'29.02.2024 13:45:10'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTimeStamp, day, {0, 0, 0, 5}), defaults), "'29.02.2024 00:00:00.0005'");
    // Custom formats replace all three defaults. Without seconds in "hh.nn", 13:45:10.1230 prints
    // as "13.45".
    TScriptOptions own;
    own.DateFormat = "yyyy-mm-dd";
    own.TimeFormat = "hh.nn";
    own.DateTimeFormat = "yyyy-mm-dd hh:nn";
    EXPECT_EQ(qorDateTimeLiteral(When(vkDate, day), own), "'2024-02-29'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTime, {}, {13, 45, 10, 1230}), own), "'13.45'");
    EXPECT_EQ(qorDateTimeLiteral(When(vkTimeStamp, day, {13, 45, 0, 0}), own), "'2024-02-29 13:45'");
}

}  // namespace
