// The reader of CONNECT and CREATE DATABASE statements from their text.
#include "qorDatabaseStatement.h"
#include "qorDatabaseStatementCases.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(DatabaseStatementTest, ClausesInAnyOrderWithEveryQuoting) {
    for (const testkit::TDatabaseStatementCase& c : testkit::DatabaseStatementCases()) {
        // Each text is read three ways: alone, with its terminator, and followed by another
        // statement. In the last form, reading stops at the ';', so the second statement's user X
        // never replaces the expected values.
        for (const std::string& text : {c.Text, c.Text + ";", c.Text + " ; CONNECT 'other.fdb' USER 'X'"}) {
            TDatabaseStatement read;
            EXPECT_EQ(qorReadDatabaseStatement(text, read), c.Complete) << text;
            if (c.Complete) {
                // Create is checked only for complete reads, because a read that stops early may
                // not have decided it.
                EXPECT_EQ(read.Create, c.Create) << text;
            }
            EXPECT_EQ(read.DatabaseName, c.Database) << text;
            // value_or("") makes an absent clause compare as an empty string.
            EXPECT_EQ(read.UserName.value_or(""), c.User) << text;
            EXPECT_EQ(read.Password.value_or(""), c.Password) << text;
            EXPECT_EQ(read.RoleName.value_or(""), c.Role) << text;
            EXPECT_EQ(read.CharSet, c.CharSet) << text;
            EXPECT_EQ(read.PageSize, c.PageSize) << text;
        }
    }
}

TEST(DatabaseStatementTest, OnlyNamedClausesAreSetAndOtherStatementsAreNotRead) {
    TDatabaseStatement read;
    // Double quotes are also accepted around names. PASSWORD '' sets an empty password, which is
    // distinct from a role that was never named.
    ASSERT_TRUE(qorReadDatabaseStatement("CONNECT \"d.fdb\" USER \"U\" PASSWORD ''", read));
    EXPECT_EQ(read.DatabaseName, "d.fdb");
    EXPECT_EQ(read.UserName, "U");
    EXPECT_EQ(read.Password, "") << "an empty password is named";
    EXPECT_FALSE(read.RoleName.has_value());
    // Each of these texts is rejected and leaves DatabaseName empty: a different statement, a
    // keyword that only starts with CONNECT, a commented-out CONNECT, CREATE without DATABASE, and
    // RECONNECT.
    for (const char* text : {"", "SET NAMES UTF8", "CREATE TABLE T (A INTEGER)", "CONNECTED 'd.fdb'",
                             "-- CONNECT 'd.fdb'", "CREATE 'd.fdb'", "RECONNECT"}) {
        TDatabaseStatement other;
        EXPECT_FALSE(qorReadDatabaseStatement(text, other)) << text;
        EXPECT_EQ(other.DatabaseName, "") << text;
    }
}

}  // namespace
