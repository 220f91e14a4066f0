// One statement: line splitting, captions, and the password kept out of every shown form.
#include "qorStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

// Every kind of break (CRLF, lone LF, lone CR) ends a line, and a break at the very end adds no
// empty last line. So "\r\n" yields one empty line, "" yields none, and "a\n\nb" keeps the empty
// line between its two breaks.
TEST(StatementTest, SplitLinesAtEveryKindOfBreak) {
    EXPECT_EQ(qorSplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(qorSplitLines("\r\n"), std::vector<std::string>{""});
    EXPECT_EQ(qorSplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(qorSplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// A named object is captioned "name: operation". A field shows under its owner, as in "CUSTOMER
// (NAME)", and a field drop reads "alter". An unnamed statement is captioned by its first text
// line, with a connection password masked.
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
    };
    // Each case fills a fresh statement, so no field carries over from the previous case.
    for (const auto& c : cases) {
        TStatement st;
        st.ObjType = c.objType;
        st.Operation = c.operation;
        st.ObjName = c.objName;
        st.OwnName = c.ownName;
        st.Typ = c.typ;
        st.SetTextStr(c.text);
        EXPECT_EQ(st.Caption(), c.expected) << c.text;
    }
}

// The quoted value after a PASSWORD keyword, even across line breaks, becomes eight asterisks.
// Doubled apostrophes stay inside the value. PASSWORD inside a quoted string or as a prefix of a
// longer word is left alone. An unterminated value is masked to the end and closed.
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
    };
    for (const auto& c : cases) EXPECT_EQ(qorHidePasswordValue(c.text), c.expected) << c.text;
}

// SetTextStr stores the text with a trailing CRLF. Only an stConnect statement masks its password
// in DisplayText, while TextStr keeps the real value.
TEST(StatementTest, DisplayTextHidesOnlyConnectionPasswords) {
    TStatement st;
    st.SetTextStr("CONNECT 'db' PASSWORD 'secret'");
    st.Typ = stConnect;
    EXPECT_EQ(st.DisplayText(), "CONNECT 'db' PASSWORD '********'\r\n");
    EXPECT_EQ(st.TextStr(), "CONNECT 'db' PASSWORD 'secret'\r\n");  // kept for execution
    // The type is set before the new text, so the INSERT, whose column is named PASSWORD, shows
    // unchanged.
    st.Typ = stInsert;
    st.SetTextStr("INSERT INTO T (PASSWORD) VALUES ('x')");
    EXPECT_EQ(st.DisplayText(), st.TextStr());
}

}  // namespace
