// The rule that tells a script with nothing left to do.
#include "qorScriptCheck.h"

#include <gtest/gtest.h>

using qor::ScriptHoldsOnlyHeader;

TEST(ScriptCheckTest, OnlyHeaderAndBlankLinesFromTheFourthLineOn) {
    const std::string header = "/* Server version: x */\r\nSET SQL DIALECT 3;\r\nCONNECT 'a' USER 'b';\r\n";
    struct Case {
        std::string text;
        bool holds;
    } const cases[] = {
        {header + "\r\nSET NAMES UTF8;\r\n\r\nSET AUTODDL ON;\r\n", true},
        {header + "CONNECT 'db' USER 'sysdba' PASSWORD '********';\r\n", true},
        {"anything\nat all\nin three lines\n\n", true},  // LF line ends, a blank fourth line
        {header + "ALTER TABLE T ADD C INTEGER;\r\n", false},
        {header + "\r\n/* Create index... */\r\n", false},
        {header + "set names utf8;\r\n", false},  // the marks are case-sensitive
        {header + "  \r\n", false},                // blanks are not an empty line
        {header, false},                           // three lines are not enough
        {"a\r\nb\r\nc\r\nd", false},
        {"a\rb\rc\r", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptHoldsOnlyHeader(c.text), c.holds) << c.text;
}
