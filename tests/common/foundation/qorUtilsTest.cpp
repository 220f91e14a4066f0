/*
 * Checks the helpers that write SQL text. These cover the statement terminator, literal quoting
 * per database type, schema-qualified names and strict integer parsing. They also cover the
 * captions of database operations, the ASCII-only case and trim helpers, and the process-wide stop
 * flag.
 */
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace qor;

TEST(UtilsTest, StatementTermIsSemicolonCrLf) {
    EXPECT_EQ(qorStatementTerm(dbInterBase), ";\r\n");
    EXPECT_EQ(qorStatementTerm(dbInterBase).size(), 3u);
}

// InterBase doubles only apostrophes, while CR, LF, backslashes and double quotes pass through
// unchanged. MySQL also doubles the backslash and PostgreSQL does not: a\'b becomes 'a\\''b' for
// MySQL and 'a\''b' for PostgreSQL.
TEST(UtilsTest, QuotedStrDoublesApostrophesOnly) {
    struct Case {
        std::string text;
        TDatabaseType db;
        std::string expected;
    };
    const Case cases[] = {
        {"O'Brien", dbInterBase, "'O''Brien'"},
        {"", dbInterBase, "''"},
        {"'", dbInterBase, "''''"},
        {"a\r\nb\\c\"d", dbInterBase, "'a\r\nb\\c\"d'"},
        {"Ябълка 'Ц'", dbInterBase, "'Ябълка ''Ц'''"},
        {"a\\'b", dbMySQL, "'a\\\\''b'"},
        {"a\\'b", dbPostgreSQL, "'a\\''b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(qorQuotedStr(c.text, c.db), c.expected) << c.text;
    // O'Brien has 7 characters; the doubled apostrophe and the two enclosing quotes make 10.
    EXPECT_EQ(qorQuotedStr("O'Brien", dbInterBase).size(), 10u);
}

TEST(UtilsTest, QualifiedName) {
    EXPECT_EQ(qorQualifiedName("", "T1"), "T1");
    EXPECT_EQ(qorQualifiedName("S", "T1"), "S.T1");
}

TEST(UtilsTest, TryStrToInt) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // An optional sign and a $ hex prefix are accepted. Blanks, 0x, hex digits without $, and
    // values outside int are all rejected; $80000000 is 2147483648, one past INT_MAX.
    const Case cases[] = {
        {"-5", true, -5},
        {"12a", false, 0},
        {"0", true, 0},
        {"+17", true, 17},
        {"$1F", true, 31},
        {"$ff", true, 255},
        {"-$10", true, -16},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"$7FFFFFFF", true, INT_MAX},
        {"$80000000", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"1F", false, 0},
        {"0x1F", false, 0},
    };
    for (const Case& c : cases) {
        // value starts at 12345 to prove that a failed parse leaves the output untouched.
        int value = 12345;
        EXPECT_EQ(qorTryStrToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
    }
}

TEST(UtilsTest, OperationCaptions) {
    struct Case {
        TDbOperation op;
        const char* caption;
    };
    const Case cases[] = {
        {odbUnknown, ""},         {odbCreate, ": create"},           {odbAlter, ": alter"},
        {odbDrop, ": drop"},      {odbEmpty, ": empty body"},        {odbRestore, ": restore body"},
        {odbEmptyCreate, ": create empty"}, {odbEmptyDrop, ": empty before drop"}, {odbSet, ""},
        {odbCommit, ""},          {odbComment, ""},                  {odbDescription, ": description"},
        {odbInsert, ": insert"},  {odbUpdate, ": update"},           {odbDelete, ": delete"},
    };
    // odbSet, odbCommit and odbComment have empty captions, like odbUnknown.
    for (const Case& c : cases) EXPECT_EQ(qorDbOperationCaption(c.op), c.caption) << int(c.op);
}

TEST(UtilsTest, CaseAndTrimHelpers) {
    EXPECT_EQ(qorUpperCase("utf8 Ябълка"), "UTF8 Ябълка");  // only ASCII letters change
    EXPECT_EQ(qorLowerCase("WIN1251"), "win1251");
    EXPECT_TRUE(qorSameText("lc_ctype", "LC_CTYPE"));
    EXPECT_FALSE(qorSameText("LC_CTYPE", "LC_CTYPE1"));
    EXPECT_EQ(qorTrim(" \t\r\n a b \r\n"), "a b");
    EXPECT_EQ(qorTrim("   "), "");
}

// The flag is shared by the whole process, so the test ends by setting it back to false for later
// tests.
TEST(UtilsTest, StopRequestIsProcessWide) {
    EXPECT_FALSE(qorStopRequested());
    qorSetStopRequest(true);
    EXPECT_TRUE(qorStopRequested());
    qorSetStopRequest(false);
    EXPECT_FALSE(qorStopRequested());
}
