// Values of parameters and fields without a server: exact decimal texts, conversions and their
// refusals, shared values of same-named parameters, Firebird day numbers.
#include "qorIBSQL.h"
#include "qorQueryData.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

using namespace qor;

// Each case pairs a mantissa and a power-of-ten exponent with its exact text, so {-5, -1} is -5 ×
// 10^-1 = "-0.5" and {5, -4} is "0.0005" with zeros padded after the point.
TEST(qorQueryDataTest, ScaledTextsBothWays) {
    struct Case {
        TQORScaledInt value;
        std::string text;
    } cases[] = {
        {{123456789012345678, -4}, "12345678901234.5678"},
        {{INT64_MIN, -4}, "-922337203685477.5808"},
        {{INT64_MAX, 0}, "9223372036854775807"},
        {{-5, -1}, "-0.5"},
        {{5, -4}, "0.0005"},
        {{0, -2}, "0.00"},
        {{-1, -18}, "-0.000000000000000001"},
    };
    // The round trip must hold both ways, and the parsed exponent must match too, so "0.00" gives
    // back {0, -2} and the trailing zeros are not dropped.
    for (const Case& c : cases) {
        EXPECT_EQ(QORScaledToStr(c.value), c.text);
        TQORScaledInt parsed;
        ASSERT_TRUE(QORStrToScaled(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.value) << c.text;
    }
    // A positive exponent is written out as trailing zeros, 12 × 10^2 = "1200"; only formatting is
    // checked for it.
    EXPECT_EQ(QORScaledToStr({12, 2}), "1200");
    TQORScaledInt v;
    // Refused: empty text, a lone sign, two points, exponent notation, trailing letters, a doubled
    // sign, and one past INT64_MAX, which cannot fit the mantissa.
    for (const char* bad : {"", "-", "1.2.3", "1e5", "12a", "9223372036854775808", "--1"})
        EXPECT_FALSE(QORStrToScaled(bad, v)) << bad;
    // Surrounding spaces and a leading plus are accepted, and the written trailing zero stays in
    // the scale: "7.50" gives {750, -2}, not {75, -1}.
    ASSERT_TRUE(QORStrToScaled(" +7.50 ", v));
    EXPECT_EQ(v, (TQORScaledInt{750, -2}));
}

TEST(qorQueryDataTest, ConversionsOfParameterValues) {
    TQORParam p("P");
    // A fresh parameter is null, yet reading it as text or integer gives "" and 0 instead of
    // throwing.
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.AsString(), "");
    EXPECT_EQ(p.AsInteger(), 0);

    // Rounding of scaled values to integers: half away from zero.
    struct Round {
        TQORScaledInt value;
        std::int64_t expected;
    } rounds[] = {{{25, -1}, 3}, {{-25, -1}, -3}, {{24, -1}, 2}, {{-24, -1}, -2}, {{INT64_MIN, -4}, -922337203685478}};
    // Each fraction of exactly one half rounds away from zero: 2.5 gives 3 and -2.5 gives -3.
    // INT64_MIN at scale -4 is -922337203685477.5808, which rounds to ...478 without overflowing.
    for (const Round& r : rounds) {
        p.SetAsScaled(r.value);
        EXPECT_EQ(p.AsInt64(), r.expected) << QORScaledToStr(r.value);
    }
    p.SetAsScaled({12345, -2});
    EXPECT_DOUBLE_EQ(p.AsDouble(), 123.45);
    EXPECT_EQ(p.AsString(), "123.45");

    // 3000000000 is above the 32-bit maximum of 2147483647, so the narrowing read throws instead
    // of wrapping.
    p.SetAsInt64(INT64_C(3000000000));
    EXPECT_THROW(p.AsInteger(), EQORError);
    // Text is trimmed before it is parsed as an integer.
    p.SetAsString(" 42 ");
    EXPECT_EQ(p.AsInteger(), 42);
    p.SetAsString("forty-two");
    EXPECT_THROW(p.AsInteger(), EQORError);
    EXPECT_THROW(p.AsDate(), EQORError);
    // The fraction is counted in ten-thousandths of a second, so ".12" becomes 1200.
    p.SetAsString("2024-02-29 13:45:10.12");
    EXPECT_EQ(p.AsTimeStamp(), (TQORTimeStamp{{2024, 2, 29}, {13, 45, 10, 1200}}));
    p.SetAsString("true");
    EXPECT_TRUE(p.AsBoolean());
    // The double is shown by its shortest text, and the scaled value follows that text, {1, -1},
    // not the binary expansion of 0.1.
    p.SetAsDouble(0.1);
    EXPECT_EQ(p.AsString(), "0.1");
    EXPECT_EQ(p.AsScaled(), (TQORScaledInt{1, -1}));
    // A date read as a timestamp gets midnight as its time.
    p.SetAsDate({2024, 1, 2});
    EXPECT_EQ(p.AsTimeStamp(), (TQORTimeStamp{{2024, 1, 2}, {}}));

    TQORParam copy("C");
    // Assign copies the value's kind as well as the value, so the copy still reads as a date in
    // ISO form.
    copy.Assign(p);
    EXPECT_EQ(copy.View().Kind, vkDate);
    EXPECT_EQ(copy.AsString(), "2024-01-02");
}

TEST(qorQueryDataTest, SameNamedParametersShareOneValueAndKeepIt) {
    TQORParams params;
    // "A" and "a" are one name, so slots 0 and 2 share a value, while "b" is separate. The empty
    // name is a positional slot, and Count still reports all four slots.
    params.Rebuild({"A", "b", "a", ""});
    ASSERT_EQ(params.Count(), 4);
    params.ParamByName("a").SetAsInteger(5);
    EXPECT_EQ(params[2].AsInteger(), 5);
    params[3].SetAsString("positional");
    // The new text keeps the value stored under A, starts the new name B as null, and carries the
    // unnamed slot's text into the new unnamed slot, now at index 2.
    params.Rebuild({"B", "A", ""});
    EXPECT_EQ(params.ParamByName("A").AsInteger(), 5) << "kept across a new statement text";
    EXPECT_TRUE(params[0].IsNull());
    EXPECT_EQ(params[2].AsString(), "positional");
    // A missing name gives null from FindParam but an error from ParamByName.
    EXPECT_EQ(params.FindParam("missing"), nullptr);
    EXPECT_THROW(params.ParamByName("missing"), EQORError);
}

TEST(qorQueryDataTest, FirebirdDayNumbers) {
    struct Case {
        TQORDate date;
        ISC_DATE days;
    } cases[] = {{{1858, 11, 17}, 0}, {{1970, 1, 1}, 40587}, {{2000, 2, 29}, 51603}, {{1, 1, 1}, -678575}};
    for (const Case& c : cases) {
        EXPECT_EQ(IBEncodeDate(c.date), c.days);
        EXPECT_EQ(IBDecodeDate(c.days), c.date);
    }
    // Time counts ten-thousandths of a second since midnight: (23·3600 + 59·60 + 59) × 10000 +
    // 9999 = 863999999.
    EXPECT_EQ(IBEncodeTime({23, 59, 59, 9999}), 863999999u);
    EXPECT_EQ(IBDecodeTime(863999999u), (TQORTime{23, 59, 59, 9999}));
}

TEST(qorQueryDataTest, StatementTextLinesAreJoinedByCrLf) {
    TQORStrings sql;
    int changes = 0;
    sql.OnChange = [&] { ++changes; };
    sql.Add("SELECT 1");
    sql.Add("FROM RDB$DATABASE");
    // Lines are joined by CR LF, with no separator after the last one.
    EXPECT_EQ(sql.Text(), "SELECT 1\r\nFROM RDB$DATABASE");
    sql.Clear();
    EXPECT_EQ(sql.Count(), 0);
    // OnChange fired once for each Add and once for Clear.
    EXPECT_EQ(changes, 3);
}

// Impossible dates and times are refused, both when set and when encoded for the server,
// instead of rolling over into another day.
TEST(qorQueryDataTest, ImpossibleDatesAndTimesAreRefused) {
    // The cases are a day past the month's end, February 29 in 2023 and in 2100 (a century year
    // not divisible by 400), month 0 or 13, day 0, and years outside 1..9999.
    const TQORDate badDates[] = {{2023, 2, 30}, {2023, 2, 29}, {2100, 2, 29}, {2023, 4, 31}, {2023, 13, 1},
                                 {2023, 0, 1},  {2023, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
    for (const TQORDate& d : badDates) {
        SCOPED_TRACE(QORDateToStr(d));
        TQORParam p("D");
        EXPECT_THROW(p.SetAsDate(d), EQORError);
        EXPECT_THROW(p.SetAsTimeStamp({d, {}}), EQORError);
        EXPECT_THROW(IBEncodeDate(d), EQORError);
        EXPECT_TRUE(p.IsNull()) << "a refused value leaves the parameter as it was";
    }
    // Each time field is one past its range at either end; the fraction runs from 0 to 9999.
    const TQORTime badTimes[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 10000}, {-1, 0, 0, 0},
                                 {0, 0, 0, -1}};
    for (const TQORTime& t : badTimes) {
        SCOPED_TRACE(QORTimeToStr(t));
        TQORParam p("T");
        EXPECT_THROW(p.SetAsTime(t), EQORError);
        EXPECT_THROW(IBEncodeTime(t), EQORError);
    }
    TQORParam text("S");
    // Dates parsed from text go through the same checks as dates set directly.
    text.SetAsString("2023-02-30");
    EXPECT_THROW(text.AsDate(), EQORError);
    text.SetAsString("2023-02-28 24:00:00");
    EXPECT_THROW(text.AsTimeStamp(), EQORError);
    // The limits themselves are fine.
    for (const TQORDate& d : {TQORDate{2000, 2, 29}, TQORDate{2024, 2, 29}, TQORDate{1, 1, 1}, TQORDate{9999, 12, 31}})
        EXPECT_NO_THROW(IBEncodeDate(d)) << QORDateToStr(d);
    EXPECT_NO_THROW(IBEncodeTime({23, 59, 59, 9999}));
}

// DOUBLE values whose shortest text has an exponent convert exactly; only values beyond the
// 64-bit range (and NaN, infinity) are refused.
TEST(qorQueryDataTest, ExactValueOfDoublesShownWithAnExponent) {
    struct Case {
        double value;
        TQORScaledInt expected;
    } cases[] = {
        {1e-7, {1, -7}},
        {-2.5e-10, {-25, -11}},
        {1e18, {1000000000000000000, 0}},
        {1.5e17, {150000000000000000, 0}},
        {123.25, {12325, -2}},
        {-9e18, {-9000000000000000000, 0}},
    };
    // The exponent of the shortest text folds into the scale: -2.5e-10 becomes {-25, -11}, and
    // 1e18 fits the mantissa with scale 0.
    for (const Case& c : cases) {
        TQORParam p("P");
        p.SetAsDouble(c.value);
        EXPECT_EQ(p.AsScaled(), c.expected) << p.AsString();
    }
    // 1e20 and -1e19 lie beyond the signed 64-bit range of about ±9.22e18, while -9e18 above still
    // fits.
    for (double bad : {1e20, -1e19, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        TQORParam p("P");
        p.SetAsDouble(bad);
        try {
            p.AsScaled();
            ADD_FAILURE() << "converted " << p.AsString();
        } catch (const EQORError& e) {
            // The error message names the parameter it came from.
            EXPECT_NE(std::string(e.what()).find("parameter P"), std::string::npos) << e.what();
        }
    }
    TQORParam f("F");
    // A float is converted from its own shortest text, 1e-7, not from the longer digits it would
    // show once widened to double.
    f.SetAsFloat(1e-7f);
    EXPECT_EQ(f.AsScaled(), (TQORScaledInt{1, -7}));
}

// An index outside the parameter or field list is a query error that says so.
TEST(qorQueryDataTest, IndexOutsideTheListIsAQueryError) {
    TQORParams params;
    params.Rebuild({"A"});
    EXPECT_NO_THROW(params[0]);
    TQORFields fields;
    // Index 1 and index -1 are outside a one-parameter list, and index 0 is outside an empty field
    // list; each must throw an error saying so.
    for (auto access : {std::function<void()>([&] { params[1]; }), std::function<void()>([&] { params[-1]; }),
                        std::function<void()>([&] { fields[0]; })}) {
        try {
            access();
            ADD_FAILURE() << "no error";
        } catch (const EQORError& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
}
