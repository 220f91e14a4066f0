// Float and date-time patterns and the shortest exponent text, independent of the process locale;
// floating literals that the real server reads back exactly.
#include "IBTestAttachment.h"
#include "qorValueFormat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace qor;

// In these patterns, 0 always prints a digit and # prints one only when needed, so "#.##" turns
// 0.25 into ".25". A comma groups thousands, E+ or e- adds an exponent, and quoted text is copied.
// -0.004 rounds to "0.00" with no sign. With "0.0;(0.0)", -2.5 is expected as "-2.5", not in
// parentheses.
TEST(qorValueFormatTest, FloatPatterns) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", -0.004, "0.00"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1.5"},
        {"#.##", 0.25, ".25"},
        {"000", 7, "007"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.###########", 0.1, "0.1"},
        {"0.###########", -123456789.125, "-123456789.125"},
        {"0.00E+00", 12345.678, "1.23E+04"},
        {"0.0e-0", 0.00012, "1.2e-4"},
        {"'USD '0.00", 2.5, "USD 2.50"},
        {"0.0;(0.0)", -2.5, "-2.5"},
    };
    // The pattern and value go into the failure message to tell rows apart.
    for (const Case& c : cases) EXPECT_EQ(qorFormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

// The exponent is written with a capital E and no plus sign or leading zeros: 3e9 gives "3E9" and
// 0.1 gives "1E-1". 1.25 stays plain.
TEST(qorValueFormatTest, ShortestExponentTextReadsBackExactly) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1.25, "1.25"},
        {1e300, "1E300"},
        {-1.5e-7, "-1.5E-7"},
        {3e9, "3E9"},
        {0.1, "1E-1"},
        {123456789.125, "1.23456789125E8"},
    };
    for (const Case& c : cases) EXPECT_EQ(qorFloatExponentText(c.value), c.expected);
    // These values need many digits (1/3), an extreme exponent (2/3e-200, the largest double) or
    // an exact constant. The shortest text must still parse back to the same double.
    for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-200, std::numeric_limits<double>::max(), 6.02214076e23}) {
        const std::string text = qorFloatExponentText(v);
        double back = 0;
        // from_chars ignores the locale and reads an E exponent. If a parse fails, back stays 0
        // and the check below fails.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}

// mm is the month after d and the minute after h, and nn is always the minute. Upper-case letters
// act like lower-case ones, and '/' prints as '.'.
TEST(qorValueFormatTest, DateTimePatterns) {
    // The fraction is in ten-thousandths of a second: 5000 prints as "5000" under ffff and "500"
    // under zzz.
    const TQORTimeStamp ts{{2023, 9, 8}, {4, 5, 1, 5000}};
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "08.09.2023"},
        {"d/m/yy", "8.9.23"},
        {"hh:mm:ss", "04:05:01"},
        {"hh:nn:ss.ffff", "04:05:01.5000"},
        {"yyyy-mm-dd hh:mm:ss.zzz", "2023-09-08 04:05:01.500"},
        {"DD/MM/YYYY HH:MM", "08.09.2023 04:05"},
        {"'on' dd/mm", "on 08.09"},
    };
    for (const Case& c : cases) EXPECT_EQ(qorFormatDateTime(c.format, ts), c.expected) << c.format;
}

TEST(qorValueFormatTest, ProcessLocaleDoesNotChangeTheDecimalPoint) {
    // Passing nullptr only queries the locale. The name is copied because a later setlocale call
    // may overwrite the text it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one; the texts must not change.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "bg_BG.UTF-8");
    EXPECT_EQ(qorFormatFloat("0.00", 2.5), "2.50");
    EXPECT_EQ(qorFloatExponentText(2.5e-3), "2.5E-3");
    // The saved locale is restored so later tests do not run under a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(qorValueFormatTest, ServerReadsFloatLiteralsBackExactly) {
    // Values whose shortest text the server reads one unit off, or not at all.
    std::vector<double> values = {0.1, 1.0 / 3.0, 0.30000000000000004, 242858.93066754262, -1895036938.5409262,
                                  2.2250738585072014e-308, 3.017093088922647e-305, 4.9e-324,
                                  std::numeric_limits<double>::max(), -7.592839525799598e-62, 1e300};
    // A fixed seed gives the same values on every run.
    std::mt19937_64 rng(7);
    // Each pass adds one or two values, so the list ends at 600 or 601.
    while (values.size() < 600) {
        std::uint64_t bits = rng();
        double v;
        // Random bit patterns reach every exponent, including subnormals. NaNs and infinities are
        // skipped.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        values.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    }
    velmora::test::ScratchDatabase db;
    velmora::test::AttachedStatement q(db.ConnectionString());
    int commented = 0;
    for (double v : values) {
        // Doubles beyond the float range narrow to infinity. Those skip the FLOAT check, and "0"
        // fills that column of the query.
        const float f = static_cast<float>(v);
        const bool single = std::isfinite(f);
        const std::string literal = qorIBFloatLiteral(v);
        const std::string singleLiteral = single ? qorIBSingleFloatLiteral(f) : "0";
        commented += literal.find("/*") != std::string::npos;
        ASSERT_TRUE(q.Open("select cast(" + literal + " as double precision), cast(" + singleLiteral +
                           " as float) from rdb$database"))
            << literal;
        EXPECT_EQ(q.SQL.Fields()[0].AsDouble(), v) << literal;
        if (single) {
            // The FLOAT column is read as a double and narrowed back before it is compared with f.
            EXPECT_EQ(static_cast<float>(q.SQL.Fields()[1].AsDouble()), f) << singleLiteral;
        }
        // The statement is closed so the next Open can reuse it.
        q.SQL.Close();
    }
    EXPECT_GT(commented, 0) << "no value needed more than its shortest text";
    // Short values keep their shortest text.
    EXPECT_EQ(qorIBFloatLiteral(0.1), "1E-1");
    EXPECT_EQ(qorIBFloatLiteral(-2.5e-3), "-2.5E-3");
    EXPECT_EQ(qorIBSingleFloatLiteral(0.1f), "1E-1");
}
