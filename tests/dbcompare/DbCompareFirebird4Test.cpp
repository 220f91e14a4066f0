// dbcompare on a Firebird 4 or later server (the Firebird 5 of the tests): what the newer servers
// add to the kinds of objects, each difference found by the check, made equal by the update and
// witnessed by the server's own isql -x, each way round; and rows of the newer types.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "IsqlExtract.h"
#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <vector>

using velmora::test::ScratchDatabase;
using namespace dbcompare::testkit;

namespace {

// Keeps, in their order, the servers of EndToEndServers whose Version is 4 or more. An empty
// result leaves the suite with no instance, which the
// GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST line permits instead of failing.
std::vector<velmora::test::TestServer> Firebird4Servers() {
    std::vector<velmora::test::TestServer> servers;
    for (const velmora::test::TestServer& server : velmora::test::EndToEndServers())
        if (server.Version >= 4) servers.push_back(server);
    return servers;
}

class DbCompareFirebird4 : public OnEachServer {};

}  // namespace

// Without a Firebird 4 or later server the table has no instance.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DbCompareFirebird4);
// Makes one instance per server from Firebird4Servers, named by ServerName so a failure shows the
// server it ran on; gtest requires those names to be distinct across the instances.
INSTANTIATE_TEST_SUITE_P(Servers, DbCompareFirebird4, ::testing::ValuesIn(Firebird4Servers()),
                         [](const ::testing::TestParamInfo<velmora::test::TestServer>& aInfo) {
                             return velmora::test::ServerName(aInfo.param);
                         });

TEST_P(DbCompareFirebird4, NewerPropertiesConvergeEachWayRound) {
    // Holds nine columns, one for each newer type. Against an empty side the update must create
    // the whole table, and against a T_TYPES holding only ID it must add the other nine columns.
    const std::string types =
        "create table T_TYPES (ID integer not null primary key, I int128, N numeric(38,2), D16 decfloat(16),"
        " D34 decfloat(34), TZ time with time zone, TSZ timestamp with time zone, B binary(8),"
        " VB varbinary(20), C char(4) character set octets)";
    // `one` holds the master's statements and `other` the target's. A reversed run swaps them, so
    // a case with an empty side checks both creating and dropping its objects.
    struct Case {
        const char* what;
        Lines one, other;
    } const cases[] = {
        {"a table of every type Firebird 4 adds", {types}, {}},
        {"a column of a new type added", {types}, {"create table T_TYPES (ID integer not null primary key)"}},
        {"domains of the new types",
         {"create domain D_I as int128 not null", "create domain D_F as decfloat(16) default 0",
          "create domain D_Z as timestamp with time zone", "create table T_D (A D_I, B D_F, C D_Z)"},
         {}},
        // Firebird 5
        {"a partial index's condition",
         {"create table T_P (A integer, B integer)", "create index IX_P on T_P (A) where A > 0 and B is not null"},
         {"create table T_P (A integer, B integer)", "create index IX_P on T_P (A)"}},
        {"a partial unique index on one side",
         {"create table T_P (A integer)", "create unique index UX_P on T_P (A) where A is not null"},
         {"create table T_P (A integer)"}},
        {"routine parameters of the new types",
         {"create procedure P_T (A int128, B decfloat(34)) returns (C time with time zone, D varbinary(4))"
          " as begin c = current_time; d = x'01'; suspend; end"},
         {}},
    };
    for (const Case& c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", the other way round" : ""));
            // Fresh scratch databases for each direction, so nothing from the first run is left
            // over for the reversed one.
            ScratchDatabase master, target;
            for (const std::string& statement : reversed ? c.other : c.one) master.Execute(statement);
            for (const std::string& statement : reversed ? c.one : c.other) target.Execute(statement);
            // Exit 1 from the first --check means a difference was found. Exit 0 from --execute
            // --check means the update ran and its own check found nothing left. There is no third
            // check here: the isql -x extracts below judge the result by the server's own
            // description.
            const std::string dbs = master.ConnectionString() + " " + target.ConnectionString();
            const ToolResult before = RunTool("--check " + dbs);
            EXPECT_EQ(before.Exit, 1) << "the difference is found\n" << before.Err << before.Out;
            const ToolResult update = RunTool("--execute --check " + dbs);
            EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
            // No error line may appear on stderr; this is checked apart from the exit status.
            EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
            EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
        }
    }
}

// The rows of a table with every type Firebird 4 adds, synchronised by the data comparer: each
// value reads back exactly as the master holds it (the extremes of INT128 and DECFLOAT, time
// zones by name and by offset, binary strings with zero bytes).
TEST_P(DbCompareFirebird4, RowsOfEveryNewTypeAreSynchronisedExactly) {
    const char* const table =
        "create table T_ROWS (ID integer not null primary key, I int128, N numeric(38,4), D16 decfloat(16),"
        " D34 decfloat(34), TZ time with time zone, TSZ timestamp with time zone, B binary(4), VB varbinary(8))";
    // Row 1 holds the upper extremes, row 2 the lowest INT128 and an empty VARBINARY, and row 3
    // only its key, so every other column is null. The target's row 2 differs and its row 4 is
    // absent from the master, so the run must insert rows 1 and 3, change row 2 and remove row 4.
    const Lines rows = {
        "insert into T_ROWS values (1, 170141183460469231731687303715884105727, 1234567890123456789012345678901234.5678,"
        " 9.999999999999999E+384, 1.234567890123456789012345678901234E+6144, '12:34:56.7890 Europe/Berlin',"
        " '2024-02-29 23:59:59.9999 +05:30', x'00010203', x'00FF00')",
        "insert into T_ROWS values (2, -170141183460469231731687303715884105728, -0.0001, -1.50, 1E-6143,"
        " '00:00:00.0000 UTC', '0001-01-01 00:00:00.0000 America/New_York', x'FFFFFFFF', x'')",
        "insert into T_ROWS (ID) values (3)",
    };
    ScratchDatabase master, target;
    master.Execute(table);
    target.Execute(table);
    for (const std::string& row : rows) master.Execute(row);
    target.Execute("insert into T_ROWS (ID, I, D34) values (2, 5, 5)");
    target.Execute("insert into T_ROWS (ID, I) values (4, 4)");

    const std::string query = "select * from T_ROWS order by ID";
    // Guards the inserts: without three master rows the comparisons below would prove nothing.
    ASSERT_EQ(Rows(master.ConnectionString(), query).size(), 3u);
    const std::string dbs = master.ConnectionString() + " " + target.ConnectionString();
    const ToolResult update = RunTool("--execute --check --allow-data-loss --data T_ROWS:ID " + dbs);
    EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
    EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
    const Lines synchronised = Rows(target.ConnectionString(), query);
    EXPECT_EQ(synchronised, Rows(master.ConnectionString(), query));
    ASSERT_EQ(synchronised.size(), 3u);
    // Cuts row 0 at its second "|", leaving "ID|I", so all 39 digits of the largest INT128 must
    // come back unchanged.
    EXPECT_EQ(synchronised[0].substr(0, synchronised[0].find("|", synchronised[0].find("|") + 1)),
              "1|170141183460469231731687303715884105727");
    EXPECT_NE(synchronised[0].find("12:34:56.7890 Europe/Berlin"), std::string::npos) << synchronised[0];
    // A reading that normalised the value would print -1.5; the trailing zero shows that
    // DECFLOAT's digits pass through as stored.
    EXPECT_NE(synchronised[1].find("-1.50"), std::string::npos) << "DECFLOAT keeps its digits: " << synchronised[1];
}
