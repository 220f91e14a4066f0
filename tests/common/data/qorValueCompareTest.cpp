// How a master value compares with a target value: exact numbers of any scale, numbers as the
// target column would hold them, blanks and padding of texts, the key order of bytes, dates.
#include "qorValueCompare.h"
#include "qorValueViewKit.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;

namespace {

using namespace qor::testkit;

// Only the first flag is required, so Rule(false, true) sets Trim alone and Rule(false, false,
// true) marks only the master as fixed-length, as a CHAR column is.
TTextRule Rule(bool aOrder, bool aTrim = false, bool aMasterFixed = false, bool aTargetFixed = false) {
    TTextRule r;
    r.Order = aOrder;
    r.Trim = aTrim;
    r.MasterFixed = aMasterFixed;
    r.TargetFixed = aTargetFixed;
    return r;
}

// Each case expects qorCompareValues to give -1, 0 or 1 for master against target. Exact values
// are compared at a common scale: 150 at -2 and 15 at -1 are both 1.5, so 0. Bringing 1 to scale
// -19 would need 10^19, past the int64 range, yet 1 must still order above 1E-19.
TEST(ValueCompareTest, MasterAgainstTarget) {
    using namespace std::string_view_literals;
    // Both timestamp cases use the same day, so only the time and the kind decide.
    const TQORDate day{2024, 1, 2};
    struct Case {
        const char* what;
        TQORValueView master, target;
        // An empty rule {} is given for non-text kinds; the text cases show Order, Trim and the
        // fixed flags changing a result.
        TTextRule rule;
        // The expected sign: negative when master sorts first, zero when equal, positive when
        // master sorts after target.
        int expected;
    } const cases[] = {
        {"1.50 = 1.5", Exact(150, -2), Exact(15, -1), {}, 0},
        {"1.51 > 1.5", Exact(151, -2), Exact(15, -1), {}, 1},
        {"1.49 < 1.5", Exact(149, -2), Exact(15, -1), {}, -1},
        {"-1.51 < -1.5", Exact(-151, -2), Exact(-15, -1), {}, -1},
        {"1 > 1E-19: scales too far apart to divide", Exact(1, 0), Exact(1, -19), {}, 1},
        {"a double as the FLOAT column holds it", Floating(vkDouble, 0.1), Floating(vkFloat, static_cast<float>(0.1)),
         {}, 0},
        {"a double as the NUMERIC(9,2) column rounds it", Floating(vkDouble, 1.004), Exact(100, -2), {}, 0},
        {"null first", Null(), Exact(0, 0), {}, -1},
        {"null last on the target", Exact(0, 0), Null(), {}, 1},
        {"nulls equal", Null(), Null(), {}, 0},
        {"a trailing blank counts in data", Text("ab "), Text("ab"), Rule(false), 1},
        {"not where a CHAR pads", Text("ab "), Text("ab"), Rule(false, false, true), 0},
        {"nor in key order", Text("ab "), Text("ab"), Rule(true), 0},
        {"a leading blank counts", Text(" ab"), Text("ab"), Rule(false), -1},
        {"unless trimmed", Text(" ab"), Text("ab"), Rule(false, true), 0},
        {"key order pads bytes with zeros", Text("a\0"sv, vkBytes), Text("a", vkBytes), Rule(true), 0},
        {"data compares bytes exactly", Text("a\0"sv, vkBytes), Text("a", vkBytes), Rule(false), 1},
        {"a DATE column keeps no time", When(vkTimeStamp, day, {10, 0, 0, 0}), When(vkDate, day), {}, 0},
        {"a DATE master has no time", When(vkDate, day), When(vkTimeStamp, day, {10, 0, 0, 0}), {}, -1},
        {"times", When(vkTime, {}, {10, 0, 0, 1}), When(vkTime, {}, {10, 0, 0, 0}), {}, 1},
        {"booleans", Flag(false), Flag(true), {}, -1},
        {"kinds that do not compare are equal", Text("1"), Exact(2, 0), {}, 0},
    };
    // The case label is streamed into the failure message, so a failing row names itself.
    for (const Case& c : cases) EXPECT_EQ(qorCompareValues(c.master, c.target, c.rule), c.expected) << c.what;
}

// Trailing blanks go in both calls; leading blanks go only when the second argument is true. Tabs
// are kept, and an all-blank text becomes empty.
TEST(ValueCompareTest, TrimSpacesTakesBlanksOnly) {
    EXPECT_EQ(qorTrimSpaces("  a b  ", false), "  a b");
    EXPECT_EQ(qorTrimSpaces("  a b  ", true), "a b");
    EXPECT_EQ(qorTrimSpaces("\ta\t", true), "\ta\t");
    EXPECT_EQ(qorTrimSpaces("   ", true), "");
}

}  // namespace
