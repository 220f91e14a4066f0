// The rule that tells a script with nothing left to do, and the header it measures against.
#include "qorScriptCheck.h"

#include "qorSQLExec.h"

#include <gtest/gtest.h>

using qor::ScriptHoldsOnlyHeader;

// The cases show the rule: whatever the first three lines hold, every line from the fourth on must
// be empty or exactly equal to one of headerLines, whole and case-sensitive, and the script needs
// at least a fourth line.
TEST(ScriptCheckTest, OnlyHeaderAndBlankLinesFromTheFourthLineOn) {
    // Three lines of CR LF ending text that the rule skips unread.
    const std::string header = "/* Server version: x */\r\nSET SQL DIALECT 3;\r\nCONNECT 'a' USER 'b';\r\n";
    const std::vector<std::string> headerLines = {"SET NAMES WIN1251;", "SET SQL DIALECT 3;",
                                                  "CONNECT 'db' USER 'sysdba' PASSWORD '********';",
                                                  "SET AUTODDL ON;"};
    struct Case {
        std::string text;
        bool holds;
    } const cases[] = {
        {header + "\r\nSET NAMES WIN1251;\r\n\r\nSET AUTODDL ON;\r\n", true},  // any character set the header names
        {header + "CONNECT 'db' USER 'sysdba' PASSWORD '********';\r\n", true},
        {"anything\nat all\nin three lines\n\n", true},  // LF line ends, a blank fourth line
        {header + "ALTER TABLE T ADD C INTEGER;\r\n", false},
        {header + "\r\n/* Create index... */\r\n", false},
        {header + "SET NAMES UTF8;\r\n", false},             // not the header this script has
        {header + "set names win1251;\r\n", false},          // whole lines, case-sensitive
        {header + "SET NAMES WIN1251; \r\n", false},         // nor a line that merely contains one
        {header + "CREATE VIEW CONNECTIONS AS SELECT 1 FROM RDB$DATABASE;\r\n", false},
        {header + "ALTER TABLE T ADD CONNECTED_BY VARCHAR(31) DEFAULT 'sysdba';\r\n", false},
        {header + "  \r\n", false},                           // blanks are not an empty line
        {header, false},                                      // three lines are not enough
        {"a\r\nb\r\nc\r\nd", false},
        {"a\rb\rc\r", false},
        {"", false},
    };
    // Each case prints its text on failure.
    for (const Case& c : cases) EXPECT_EQ(ScriptHoldsOnlyHeader(c.text, headerLines), c.holds) << c.text;
}

TEST(ScriptCheckTest, HeaderLinesAreWhatTheHeaderStatementsRender) {
    qor::TSQLExec exec;
    // The three-line comment fills the first three lines of the script, the part the check skips.
    exec.AddComment("/* Server version: x\r\n   second line\r\n   third line */\r\n");
    exec.Add("SET NAMES WIN1250", qor::stSetNames, "WIN1250");
    exec.Add("SET SQL DIALECT 3", qor::stSqlDialect, "3");
    exec.Add("CONNECT 'db' USER 'u'", qor::stConnect);
    exec.AddComment("/* Create Table... */");
    exec.Add("CREATE TABLE CONNECT_LOG (SYSDBA_NOTE VARCHAR(10))", qor::stStatement, "CONNECT_LOG", qor::dboTable,
             qor::odbCreate);
    std::vector<std::string> script;
    exec.GetScript(script, true);
    std::string text;
    for (const std::string& line : script) text += line + "\r\n";

    // ScriptHeaderLines gives the rendered lines of the header statements; the comment after
    // CONNECT is not among them.
    const std::vector<std::string> header = qor::ScriptHeaderLines(exec);
    EXPECT_NE(std::find(header.begin(), header.end(), "SET NAMES WIN1250;"), header.end());
    EXPECT_NE(std::find(header.begin(), header.end(), "CONNECT 'db' USER 'u';"), header.end());
    EXPECT_EQ(std::find(header.begin(), header.end(), "/* Create Table... */"), header.end());
    // The CREATE TABLE line mentions CONNECT and SYSDBA but is no header line, so the script does
    // more than its header.
    EXPECT_FALSE(ScriptHoldsOnlyHeader(text, header)) << text;

    // Dropping the table and its comment, the last two statements, leaves nothing but the header.
    exec.Delete(exec.StatementsCount() - 1);
    exec.Delete(exec.StatementsCount() - 1);
    script.clear();
    exec.GetScript(script, true);
    text.clear();
    for (const std::string& line : script) text += line + "\r\n";
    EXPECT_TRUE(ScriptHoldsOnlyHeader(text, qor::ScriptHeaderLines(exec))) << text;
}
