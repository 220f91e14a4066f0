// One statement: line splitting, captions, and the password kept out of every shown form.
#include "qorStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

// Lines break at CR LF, at LF and at a lone CR; a final break adds no empty line, so "\r\n" is one
// empty line and "" none, while joining ends every line in CR LF, which keeps a trailing empty
// line through the round trip.
TEST(StatementTest, SplitLinesAtEveryKindOfBreakAndJoinWithCrLf) {
    EXPECT_EQ(qorSplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(qorSplitLines("\r\n"), std::vector<std::string>{""});
    EXPECT_EQ(qorSplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(qorSplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(qorJoinLines({"a", ""}), "a\r\n\r\n");
    EXPECT_EQ(qorJoinLines({}), "");
    EXPECT_EQ(qorSplitLines(qorJoinLines({"x", "", "y", ""})), (std::vector<std::string>{"x", "", "y", ""}));
}

// Every exact, case-sensitive occurrence becomes eight asterisks.
TEST(StatementTest, MaskPasswordMasksEveryExactOccurrenceOnce) {
    EXPECT_EQ(qorMaskPassword("CONNECT 'db' USER 'SYSDBA' PASSWORD 's3Cret' /* s3Cret */", "s3Cret"),
              "CONNECT 'db' USER 'SYSDBA' PASSWORD '********' /* ******** */");
    EXPECT_EQ(qorMaskPassword("PASSWORD 'S3CRET'", "s3Cret"), "PASSWORD 'S3CRET'") << "another letter case stays";
    // An empty password leaves the text as it is.
    EXPECT_EQ(qorMaskPassword("nothing to hide", ""), "nothing to hide");
    // Replaced text is not searched again: each of the three asterisks becomes eight, 24 in all.
    EXPECT_EQ(qorMaskPassword("***", "*"), "************************") << "the placeholder is not searched again";
}

// The caption is the object name with a word for the operation, or "owner (name)" for a field;
// failing that, a comment shows its ObjName and other statements their first text line, with
// connection passwords masked.
TEST(StatementTest, Captions) {
    struct Case {
        TDbObject objType;
        TDbOperation operation;
        const char* objName;
        const char* ownName;
        const char* text;
        TStatType typ;
        const char* expected;
    } const cases[] = {
        {dboTable, odbCreate, "CUSTOMER", "", "CREATE TABLE CUSTOMER (ID INTEGER)", stStatement, "CUSTOMER: create"},
        {dboProcedure, odbEmpty, "P", "", "ALTER PROCEDURE P", stProcedure, "P: empty body"},
        {dboTrigger, odbEmptyDrop, "T", "", "x", stTrigger, "T: empty before drop"},
        {dboField, odbDrop, "NAME", "CUSTOMER", "x", stStatement, "CUSTOMER (NAME): alter"},
        {dboUnknown, odbComment, "/*  */", "", "/* c */", stComment, "/*  */"},
        {dboUnknown, odbUnknown, "", "", "SET AUTODDL ON\r\nsecond", stSet, "SET AUTODDL ON"},
        {dboUnknown, odbUnknown, "", "", "", stComment, ""},
        {dboUnknown, odbUnknown, "", "", "CONNECT 'db' USER 'SYSDBA' PASSWORD 'secret'", stConnect,
         "CONNECT 'db' USER 'SYSDBA' PASSWORD '********'"},
        {dboUnknown, odbUnknown, "", "", "CONNECT 'db' 'SYSDBA' 'secret'\r\nROLE 'R'", stConnect,
         "CONNECT 'db' 'SYSDBA' '********'"},
        {dboUnknown, odbUnknown, "", "", "CREATE DATABASE 'db' PASSWORD \"secret\"", stCreateDb,
         "CREATE DATABASE 'db' PASSWORD \"********\""},
    };
    for (const auto& c : cases) {
        TStatement st;
        st.ObjType = c.objType;
        st.Operation = c.operation;
        st.ObjName = c.objName;
        st.OwnName = c.ownName;
        st.Typ = c.typ;
        // The text is set last, after the fields the caption is built from.
        st.SetTextStr(c.text);
        EXPECT_EQ(st.Caption(), c.expected) << c.text;
    }
}

// qorHidePasswordValue replaces only the value after a PASSWORD word outside quotes, in
// apostrophes, double quotes or bare, after "=" or comments; when CONNECT clauses cannot be read,
// the third quoted value is hidden instead.
TEST(StatementTest, HidePasswordValue) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"CONNECT 'db' USER 'U' PASSWORD 'secret' ROLE 'R'", "CONNECT 'db' USER 'U' PASSWORD '********' ROLE 'R'"},
        // A doubled apostrophe belongs to the password: nothing of it may show.
        {"CONNECT 'db' PASSWORD 'it''s secret'", "CONNECT 'db' PASSWORD '********'"},
        {"create database 'db'\r\n USER 'U' password\r\n'pw'", "create database 'db'\r\n USER 'U' password\r\n'********'"},
        // The word inside a quoted path is no PASSWORD clause.
        {"CONNECT '/data/PASSWORD ''x''.fdb' USER 'U'", "CONNECT '/data/PASSWORD ''x''.fdb' USER 'U'"},
        {"CONNECT 'db' USER 'PASSWORD' PASSWORD 'pw'", "CONNECT 'db' USER 'PASSWORD' PASSWORD '********'"},
        {"CONNECT 'db' PASSWORD 'unterminated", "CONNECT 'db' PASSWORD '********'"},
        {"CONNECT 'db' USER 'U'", "CONNECT 'db' USER 'U'"},
        {"ALTER TABLE T ADD PASSWORD_HASH VARCHAR(10)", "ALTER TABLE T ADD PASSWORD_HASH VARCHAR(10)"},
        // Other forms of the clause: double quotes, "=", comments between, a bare word.
        {"CONNECT 'db' USER 'U' PASSWORD \"se\"\"cret\"", "CONNECT 'db' USER 'U' PASSWORD \"********\""},
        {"CONNECT 'db' USER 'U' PASSWORD='secret'", "CONNECT 'db' USER 'U' PASSWORD='********'"},
        {"CONNECT 'db' USER 'U' PASSWORD = /* comment */ 'secret'",
         "CONNECT 'db' USER 'U' PASSWORD = /* comment */ '********'"},
        {"create database 'db' password -- next line\r\n'secret'", "create database 'db' password -- next line\r\n'********'"},
        {"CREATE DATABASE 'db' /* don't */ PASSWORD 'secret'", "CREATE DATABASE 'db' /* don't */ PASSWORD '********'"},
        {"CREATE DATABASE 'db' PASSWORD secret PAGE_SIZE 4096", "CREATE DATABASE 'db' PASSWORD ******** PAGE_SIZE 4096"},
        // A CONNECT whose clauses cannot be read may carry its password without the word: the
        // third quoted value is hidden, whatever words stand between.
        {"CONNECT 'db' 'U' 'secret' 'R'", "CONNECT 'db' 'U' '********' 'R'"},
        {"connect 'db'\r\n'U'\r\n'it''s'", "connect 'db'\r\n'U'\r\n'********'"},
        {"CONNECT 'db' USER 'U' x 'secret'", "CONNECT 'db' USER 'U' x '********'"},
        // A readable CONNECT hides its password and nothing else, whatever the clauses' order.
        {"CONNECT 'db' USER 'U' ROLE 'R' PASSWORD 'secret'", "CONNECT 'db' USER 'U' ROLE 'R' PASSWORD '********'"},
        {"CONNECT 'db' PASSWORD 'secret' USER 'U'", "CONNECT 'db' PASSWORD '********' USER 'U'"},
    };
    // Each case prints its text on failure.
    for (const auto& c : cases) EXPECT_EQ(qorHidePasswordValue(c.text), c.expected) << c.text;
}

// A CONNECT that others replay names no password at all: the clause goes, whatever its form, and
// nothing else of the statement.
TEST(StatementTest, DropPasswordClause) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"CONNECT 'db' USER 'U' PASSWORD '********' ROLE 'R';", "CONNECT 'db' USER 'U' ROLE 'R';"},
        {"CONNECT 'db' USER 'U' PASSWORD 'it''s secret';", "CONNECT 'db' USER 'U';"},
        {"CONNECT 'db' USER 'U' password = /* c */ \"pw\";", "CONNECT 'db' USER 'U';"},
        {"CONNECT 'db'\r\n  PASSWORD\r\n'pw'\r\n  USER 'U'", "CONNECT 'db'\r\n  USER 'U'"},
        {"CONNECT '/data/PASSWORD ''x''.fdb' USER 'PASSWORD';", "CONNECT '/data/PASSWORD ''x''.fdb' USER 'PASSWORD';"},
        {"CONNECT 'db' USER 'U';", "CONNECT 'db' USER 'U';"},
        {"CONNECT 'db' 'U' 'secret'", "CONNECT 'db' 'U' 'secret'"},  // positional: no clause
    };
    // qorDropPasswordClause removes the PASSWORD word with its value and the space before them,
    // leaves a positional CONNECT unchanged, and ignores the word inside quoted values.
    for (const auto& c : cases) EXPECT_EQ(qorDropPasswordClause(c.text), c.expected) << c.text;
}

// qorConnectValues returns the quoted values in order with apostrophes undoubled, skipping bare
// words between them and keeping at most four, so the fifth value is dropped.
TEST(StatementTest, ConnectValuesStandInOrder) {
    const std::string text = "connect 'd''b' USER 'U' x 'P' 'R' 'more'";
    // The four values stand in order for database, user, password and role.
    const std::vector<TConnectValue> values = qorConnectValues(text);
    ASSERT_EQ(values.size(), 4u);
    const char* expected[] = {"d'b", "U", "P", "R"};
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].Value, expected[i]);
    // Begin and End cover the value as written in the text, quotes and doubled apostrophes
    // included.
    EXPECT_EQ(text.substr(values[0].Begin, values[0].End - values[0].Begin), "'d''b'");
    EXPECT_EQ(text.substr(values[2].Begin, values[2].End - values[2].Begin), "'P'");
    // A statement that is no CONNECT yields no values.
    EXPECT_TRUE(qorConnectValues("SET NAMES UTF8").empty());
}

TEST(StatementTest, DisplayTextHidesOnlyConnectionPasswords) {
    TStatement st;
    st.SetTextStr("CONNECT 'db' PASSWORD 'secret'");
    st.Typ = stConnect;
    // DisplayText masks the password of a connection statement, while TextStr keeps it for
    // execution; both end in CR LF.
    EXPECT_EQ(st.DisplayText(), "CONNECT 'db' PASSWORD '********'\r\n");
    EXPECT_EQ(st.TextStr(), "CONNECT 'db' PASSWORD 'secret'\r\n");  // kept for execution
    // For an insert, a column named PASSWORD stays untouched: the shown text equals the stored
    // text.
    st.Typ = stInsert;
    st.SetTextStr("INSERT INTO T (PASSWORD) VALUES ('x')");
    EXPECT_EQ(st.DisplayText(), st.TextStr());
}

}  // namespace
