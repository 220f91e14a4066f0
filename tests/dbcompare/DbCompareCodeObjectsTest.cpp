// dbcompare on the real server with code and security objects: pairs of databases that differ in
// one object only, each way round, found by the check and made equal by the update; and the
// server's employee sample created from an empty database and dropped back to an empty one.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "IsqlExtract.h"
#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using velmora::test::ScratchDatabase;
using namespace dbcompare::testkit;
using Lines = std::vector<std::string>;

namespace {

// Updates aTarget from aMaster and checks: the check finds a difference before, the update runs
// without a failed statement, and afterwards nothing is left to do.
void ExpectConverges(const ScratchDatabase& aMaster, const ScratchDatabase& aTarget) {
    const std::string dbs = aMaster.ConnectionString() + " " + aTarget.ConnectionString();
    const ToolResult before = RunTool("--check " + dbs);
    EXPECT_EQ(before.Exit, 1) << "the difference is found\n" << before.Err << before.Out;
    const ToolResult update = RunTool("--execute --check " + dbs);
    EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
    EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Out;
    const ToolResult after = RunTool("--check " + dbs);
    EXPECT_EQ(after.Exit, 0) << "nothing is left to do\n" << after.Out;
}

// Every statement of a side, after the statements both sides share.
void Build(const ScratchDatabase& aDb, const Lines& aOwn) {
    static const Lines shared = {
        "create table T (ID integer not null primary key, NM varchar(20))",
        "create sequence G_SHARED",
        "create exception E_SHARED 'shared'",
        "create procedure P_SHARED returns (R integer) as begin r = 0; suspend; end",
    };
    for (const std::string& statement : shared) aDb.Execute(statement);
    for (const std::string& statement : aOwn) aDb.Execute(statement);
}

}  // namespace

TEST(DbCompareCodeObjects, DatabasesThatDifferInOneObjectConvergeEachWayRound) {
    const std::string package = "create package PK as begin function F returns integer; end";
    const std::string ci = "create collation C_1 for UTF8 from UNICODE case insensitive";
    const std::string ai = "create collation C_2 for UTF8 from UNICODE case insensitive accent insensitive";
    struct Case {
        const char* what;
        Lines one, other;
    } const cases[] = {
        {"a procedure body",
         {"create procedure P returns (R integer) as begin r = 1; suspend; end"},
         {"create procedure P returns (R integer) as begin r = 2; suspend; end"}},
        {"a procedure on one side", {"create procedure P2 (A integer) as begin end"}, {}},
        {"a trigger body",
         {"create trigger TR for T before insert as begin new.NM = 'a'; end"},
         {"create trigger TR for T before insert as begin new.NM = 'b'; end"}},
        {"a trigger on one side", {"create trigger TR for T after update as begin end"}, {}},
        {"a generator", {"create sequence G_X"}, {}},
        {"an exception message", {"create exception E_X 'one'"}, {"create exception E_X 'two'"}},
        {"a role with two grants", {"create role R_X", "grant select on T to R_X", "grant R_X to U1"}, {}},
        {"a package body",
         {package, "create package body PK as begin function F returns integer as begin return 1; end end"},
         {package, "create package body PK as begin function F returns integer as begin return 2; end end"}},
        {"a collation", {"create collation CI_X for UTF8 from UNICODE case insensitive"}, {}},
        // A function's arguments as declared: NOT NULL, TYPE OF a domain, TYPE OF COLUMN, a default.
        {"a function argument's NOT NULL",
         {"create function F_A (A integer not null) returns integer as begin return a; end"},
         {"create function F_A (A integer) returns integer as begin return a; end"}},
        {"a function argument of a column's type",
         {"create domain D_NM varchar(20)", "create table T_NM (NM D_NM)",
          "create function F_A (A type of column T_NM.NM) returns integer as begin return 1; end"},
         {"create domain D_NM varchar(20)", "create table T_NM (NM D_NM)",
          "create function F_A (A D_NM) returns integer as begin return 1; end"}},
        {"a function argument of a domain's type",
         {"create domain D_NM varchar(20) not null",
          "create function F_A (A type of D_NM, B integer = 3) returns integer as begin return b; end"},
         {"create domain D_NM varchar(20) not null",
          "create function F_A (A D_NM, B integer = 4) returns integer as begin return b; end"}},
        // DETERMINISTIC is not part of the function's source
        {"a deterministic function",
         {"create function FD (X integer) returns integer deterministic as begin return x; end"},
         {"create function FD (X integer) returns integer as begin return x; end"}},
        // The server refuses to drop a collation or a domain while a column uses it.
        {"a collation used by a domain and a column",
         {"create collation C_X for UTF8 from UNICODE case insensitive", "create domain D_X varchar(10) collate C_X",
          "create table T_X (A D_X, B varchar(5) collate C_X)", "insert into T_X values ('a', 'b')"},
         {"create collation C_X for UTF8 from UNICODE case insensitive accent insensitive",
          "create domain D_X varchar(10) collate C_X", "create table T_X (A D_X, B varchar(5) collate C_X)",
          "insert into T_X values ('a', 'b')"}},
        // Found by random release pairs: an index that moves to a column the update drops, a
        // view's PLAN on an index that changes, a view the cascade re-creates without its target
        // comment, a package whose table and generator go while a caller stays.
        {"an index moving off a dropped column",
         {"create table T_IX (ID integer, B integer)", "create index IX_T on T_IX (B)"},
         {"create table T_IX (ID integer, A integer, B integer)", "create index IX_T on T_IX (A)"}},
        {"a view's plan on an index that changes",
         {"create table T_PL (ID integer, A integer, B integer)", "create index IX_PL on T_PL (A)",
          "create view V_PL as select ID from T_PL where A > 0 plan (T_PL index (IX_PL))"},
         {"create table T_PL (ID integer, A integer, B integer)", "create index IX_PL on T_PL (B)"}},
        {"a view re-created under a commented view",
         {"create view V_A as select ID from T where ID > 0", "create view V_B as select ID from V_A"},
         {"create view V_A as select ID from T where ID > 1", "create view V_B as select ID from V_A",
          "comment on view V_B is 'b'"}},
        {"a package whose table and generator go",
         {"create package PK as begin function F returns integer; end",
          "create package body PK as begin function F returns integer as begin return (select count(*) from T); end end",
          "create procedure P_K returns (R integer) as begin R = PK.F(); suspend; end"},
         {"create table T_GONE (ID integer)", "create sequence G_GONE",
          "create package PK as begin function F returns integer; end",
          "create package body PK as begin function F returns integer as begin"
          " return gen_id(G_GONE, 0) + (select count(*) from T_GONE); end end",
          "create procedure P_K returns (R integer) as begin R = PK.F() + 1; suspend; end"}},
        {"the collation of a domain",
         {ci, ai, "create domain D_X varchar(10) collate C_1", "create table T_X (A D_X)",
          "insert into T_X values ('a')"},
         {ci, ai, "create domain D_X varchar(10) collate C_2", "create table T_X (A D_X)",
          "insert into T_X values ('a')"}},
    };
    for (const Case& c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", the other way round" : ""));
            ScratchDatabase master, target;
            Build(master, reversed ? c.other : c.one);
            Build(target, reversed ? c.one : c.other);
            ExpectConverges(master, target);
            EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
        }
    }
}

// A wider domain keeps its collation: the server's ALTER DOMAIN ... TYPE takes none and puts the
// set's default in its place.
TEST(DbCompareCodeObjects, AWiderDomainKeepsItsCollation) {
    const auto build = [](const ScratchDatabase& aDb, const char* aLength) {
        aDb.Execute("create collation C_X for UTF8 from UNICODE case insensitive");
        aDb.Execute(std::string("create domain D_X varchar(") + aLength + ") collate C_X");
        aDb.Execute("create table T_X (A D_X default 'x' not null, B varchar(5))");
        aDb.Execute("insert into T_X values ('abc', 'b')");
    };
    ScratchDatabase master, target;
    build(master, "20");
    build(target, "10");
    ExpectConverges(master, target);
    EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
    const auto kept = Kept(master, target);
    EXPECT_EQ(KeptRows(target, kept), KeptRows(master, kept)) << "the rows stay";
}

// A changed collation under columns that an index, a primary key, a foreign key, NOT NULL with a
// default, a check, a view and a domain hold: the keys go and come back, the rows stay, both ways round,
// and a user's domain named like a scratch domain is left alone.
TEST(DbCompareCodeObjects, ACollationChangesUnderIndexedKeyedAndNotNullColumnsWithTheirRows) {
    const auto build = [](const ScratchDatabase& aDb, const char* aAttributes) {
        for (const std::string& statement : Lines{
                 std::string("create collation C_X for UTF8 from UNICODE ") + aAttributes,
                 "create table T_I (ID integer not null primary key, A varchar(10) collate C_X)",
                 "create index T_I_A on T_I (A)",
                 "create table T_N (ID integer not null primary key, B varchar(10) default 'dflt' not null collate C_X,"
                 " C varchar(10) check (C <> 'bad') collate C_X)",
                 "create table T_P (K varchar(10) not null primary key collate C_X, V integer)",
                 "create table T_F (ID integer not null primary key, K varchar(10) references T_P(K) collate C_X)",
                 "create domain D_X varchar(12) default 'dd' not null check (value <> 'zz') collate C_X",
                 "create table T_D (ID integer not null primary key, A D_X)", "create unique index T_D_A on T_D (A)",
                 "create table T_K (K D_X primary key)", "insert into T_K values ('k')",
                 // a view keeps the collation of the column it shows
                 "create view V_I as select ID, A from T_I where A > 'a'",
                 // a user's domain with the name a scratch domain would have stays
                 "create domain IBC$PLAIN0 as integer",
                 "insert into T_I values (1, 'abc')", "insert into T_I values (2, null)",
                 "insert into T_I values (3, 'ÄbC')", "insert into T_N values (1, 'x', null)",
                 "insert into T_N (ID) values (2)", "insert into T_P values ('k1', 1)", "insert into T_P values ('k2', null)",
                 "insert into T_F values (1, 'k1')", "insert into T_F values (2, null)",
                 "insert into T_D values (1, 'a1')", "insert into T_D (ID) values (2)"})
            aDb.Execute(statement);
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "accent insensitive to sensitive" : "accent sensitive to insensitive");
        ScratchDatabase master, target;
        build(master, reversed ? "case insensitive" : "case insensitive accent insensitive");
        build(target, reversed ? "case insensitive accent insensitive" : "case insensitive");
        const auto kept = Kept(master, target);
        const Lines rows = KeptRows(target, kept);
        ExpectConverges(master, target);
        // Equal extracts also show that no scratch domain is left behind.
        EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
        EXPECT_EQ(KeptRows(target, kept), rows) << "the rows stay";
    }
}

class DbCompareEmployeeOnServer : public OnEachServer {};
INSTANTIATE_ON_EACH_SERVER(DbCompareEmployeeOnServer);

TEST_P(DbCompareEmployeeOnServer, TheEmployeeSampleIsCreatedFromAnEmptyDatabaseAndDroppedBack) {
    ScratchDatabase employee(""), empty("");
    // The sample creates its own database: it is loaded into the scratch one instead.
    ASSERT_NO_FATAL_FAILURE(LoadEmployee(employee));

    {
        SCOPED_TRACE("created");
        ExpectConverges(employee, empty);
        EXPECT_EQ(EmployeeMetadata(empty), EmployeeMetadata(employee));
    }
    {
        SCOPED_TRACE("dropped back");
        ScratchDatabase nothing("");
        ExpectConverges(nothing, empty);
        EXPECT_EQ(velmora::test::IsqlExtract(empty), velmora::test::IsqlExtract(nothing));
    }
}
