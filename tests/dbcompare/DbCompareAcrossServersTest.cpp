// dbcompare with the master on Firebird 3 and the target on Firebird 5, the usual case after a
// customer upgraded the server: each fixture release updates the other one's database there, and
// the target then reads, by Firebird 5's own isql -x, as the master's release made on Firebird 5.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "IsqlExtract.h"
#include "ScratchDatabase.h"
#include "ScratchUser.h"

#include <gtest/gtest.h>

#include <filesystem>

using velmora::test::ScratchDatabase;
using velmora::test::ScratchUser;
using namespace dbcompare::testkit;

TEST(DbCompareAcrossServers, EachReleaseOnFirebird3UpdatesTheOtherOnFirebird5) {
    const velmora::test::TestServer* fb5 = velmora::test::Firebird5Server();
    if (!fb5) GTEST_SKIP() << "no Firebird 5 server configured";
    // The tools take one user and password for both databases: a user of the test's own on each server.
    const std::string password = ScratchUser::RandomPassword();
    const ScratchUser onFb3(velmora::test::Firebird3Server(), "VELMORA_ACROSS", password);
    const ScratchUser onFb5(*fb5, "VELMORA_ACROSS", password);
    const velmora::test::ServerScope scope(onFb5.Server());
    for (const FixtureDirection& d : kFixtureDirections) {
        SCOPED_TRACE(std::string(d.target) + " on Firebird 5 -> " + d.master + " on Firebird 3");
        ScratchDatabase master(onFb3.Server()), target(onFb5.Server()), reference(onFb5.Server());
        LoadFixture(master, d.master);
        LoadFixture(target, d.target);
        LoadFixture(reference, d.master);
        const std::string dbs = master.ConnectionString() + " " + target.ConnectionString();
        const ToolResult before = RunTool("--check " + dbs);
        EXPECT_EQ(before.Exit, 1) << before.Err;
        const ToolResult update = RunTool("--execute --allow-data-loss --check " + dbs);
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
        EXPECT_EQ(update.Err.find(password), std::string::npos) << "the password is never shown";
        const ToolResult after = RunTool("--check " + dbs);
        EXPECT_EQ(after.Exit, 0) << "nothing is left to do\n" << after.Out;
        EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(reference));
    }
}

// Firebird's employee sample (in the form Firebird 5 accepts: EXIT where a procedure without output
// parameters says SUSPEND) on Firebird 3 creates itself in an empty Firebird 5 database and is
// dropped from it again.
TEST(DbCompareAcrossServers, TheEmployeeSampleOnFirebird3IsCreatedOnFirebird5AndDroppedBack) {
    const velmora::test::TestServer* fb5 = velmora::test::Firebird5Server();
    if (!fb5) GTEST_SKIP() << "no Firebird 5 server configured";
    const std::string password = ScratchUser::RandomPassword();
    const ScratchUser onFb3(velmora::test::Firebird3Server(), "VELMORA_ACROSS", password);
    const ScratchUser onFb5(*fb5, "VELMORA_ACROSS", password);
    const velmora::test::ServerScope scope(onFb5.Server());
    ScratchDatabase employee(onFb3.Server(), ""), target(onFb5.Server(), ""), reference(onFb5.Server(), "");
    ASSERT_NO_FATAL_FAILURE(LoadEmployee(employee, &onFb5.Server()));
    ASSERT_NO_FATAL_FAILURE(LoadEmployee(reference));
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "dropped back" : "created");
        ScratchDatabase nothing(onFb3.Server(), "");
        const std::string dbs = (back ? nothing : employee).ConnectionString() + " " + target.ConnectionString();
        const ToolResult update = RunTool("--execute --allow-data-loss --check " + dbs);
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
        const ToolResult after = RunTool("--check " + dbs);
        EXPECT_EQ(after.Exit, 0) << "nothing is left to do\n" << after.Out;
        if (back) {
            ScratchDatabase empty(onFb5.Server(), "");
            EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(empty));
        } else {
            EXPECT_EQ(EmployeeMetadata(target), EmployeeMetadata(reference));
        }
    }
}
