// dbcompare on the real server: the older and the newer release of a schema with every relation
// kind, and of one with every code and security kind, updated into each other and checked, the
// rows of what both keep unchanged; the exit status of a check, of errors and of bad arguments.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "SilentServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using velmora::test::ExportCredentials;
using namespace dbcompare::testkit;

// The macro instantiates the parametrized tests of this fixture; each TEST_P below runs once per
// instantiation.
class DbCompareRoundTripOnServer : public OnEachServer {};
INSTANTIATE_ON_EACH_SERVER(DbCompareRoundTripOnServer);

TEST_P(DbCompareRoundTripOnServer, EachReleaseIsUpdatedIntoTheOtherKeepingTheRows) {
    // Each direction loads one release as master and the other as target. The trace names them
    // target -> master.
    for (const FixtureDirection& d : kFixtureDirections) {
        SCOPED_TRACE(std::string(d.target) + " -> " + d.master);
        ScratchDatabase master, target;
        LoadFixture(master, d.master);
        LoadFixture(target, d.target);
        // At least three objects must be kept by both releases for the row comparison to mean
        // something.
        const auto kept = Kept(master, target);
        ASSERT_GE(kept.size(), 3u);
        const Lines before = KeptRows(target, kept);

        const std::string script = velmora::test::UniqueScratchPath("update-script");
        // Without --execute, --check on differing databases exits 1, and the script is written to
        // standard output.
        const ToolResult differs = RunTool("--check " + master.ConnectionString() + " " + target.ConnectionString());
        EXPECT_EQ(differs.Exit, 1) << differs.Err;
        EXPECT_NE(differs.Out.find("CREATE"), std::string::npos) << "the script goes to standard output";

        // The releases drop columns that hold rows: the update is run knowing it.
        const ToolResult update = RunTool("--execute --allow-data-loss --check -o " + script + " " +
                                          master.ConnectionString() + " " + target.ConnectionString());
        const std::string text = ReadFile(script);
        // After --execute, --check exits 0 only when the target now matches. Any error line fails
        // the test even with exit 0.
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << text;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
        EXPECT_EQ(update.Out, "") << "the script went to the file";
        // The script's CONNECT line carries the masked password.
        EXPECT_NE(text.find("PASSWORD '********'"), std::string::npos) << text;
        const std::string& password = velmora::test::TestCredentials().password;
        for (const std::string* output : {&update.Out, &update.Err, &text})
            EXPECT_EQ(output->find(password), std::string::npos) << "the password is never shown";
        // The remaining checks are EXPECTs, so the script file is removed whether or not they
        // passed.
        std::filesystem::remove(script);

        // The kept tables' rows must come through the update unchanged.
        EXPECT_EQ(KeptRows(target, kept), before);
        // A second --check exits 0, so one run converged. isql-fb's extraction then confirms the
        // metadata is the same.
        const ToolResult again = RunTool("--check " + master.ConnectionString() + " " + target.ConnectionString());
        EXPECT_EQ(again.Exit, 0) << again.Out;
        EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
    }
}

// Runtime errors print "error: " and argument errors print "dbcompare: ". Both kinds exit 2, and
// neither shows the password.
TEST(DbCompareRoundTrip, ErrorsAndBadArgumentsExitWithTwo) {
    ScratchDatabase db;
    // A database path that does not exist on the local server, so the attach fails.
    const std::string missing = "127.0.0.1:" + velmora::test::UniqueScratchPath("missing");
    struct Case {
        std::string args;
        std::string errPart;
    } const cases[] = {
        {db.ConnectionString() + " " + missing, "error: "},
        {"--bogus " + db.ConnectionString() + " " + db.ConnectionString(), "dbcompare: unknown option --bogus"},
        {db.ConnectionString(), "dbcompare: MASTER and TARGET are required"},
        {"-o /no/such/dir/x.sql " + db.ConnectionString() + " " + db.ConnectionString(),
         "error: the script could not be written to /no/such/dir/x.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(c.errPart), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find(velmora::test::TestCredentials().password), std::string::npos);
    }
    // The same database reached as host:path and as host/port:path.
    const ToolResult same = RunTool("--check " + db.ConnectionString() + " 127.0.0.1/3050:" + db.Path());
    EXPECT_EQ(same.Exit, 0) << same.Err;
    const ToolResult help = RunTool("--help");
    EXPECT_EQ(help.Exit, 0);
    // --help exits 0 and prints its usage on standard output, not standard error.
    EXPECT_NE(help.Out.find("Usage: dbcompare [options] MASTER TARGET"), std::string::npos);
}

// Views created by the script read views that a changed view below them takes down: the new
// views go down with them and come back, so every statement runs and the target matches.
TEST(DbCompareRoundTrip, NewViewsOverAViewTakenDownWithAChangedOneAreReplacedWithIt) {
    // In each case only V0 changes, gaining WHERE ID > 0 in MASTER. Taking V0 down takes down the
    // views that read it. The master's new views V4 and V5 read those views, so they must be
    // created only after the views come back.
    struct Case {
        const char* name;
        const char* target;
        const char* master;
    } const cases[] = {
        {"V4 new over unchanged V3 over changed V0",
         "CREATE VIEW V1 AS SELECT ID FROM V0;"
         "CREATE VIEW V3 AS SELECT ID FROM V0",
         "CREATE VIEW V1 AS SELECT ID FROM V0;"
         "CREATE VIEW V3 AS SELECT ID FROM V0;"
         "CREATE VIEW V4 AS SELECT ID FROM V3"},
        {"one level deeper: V5 over new V4 over V3 over V2 over changed V0",
         "CREATE VIEW V2 AS SELECT ID, C FROM V0;"
         "CREATE VIEW V3 AS SELECT ID FROM V2",
         "CREATE VIEW V2 AS SELECT ID, C FROM V0;"
         "CREATE VIEW V3 AS SELECT ID FROM V2;"
         "CREATE VIEW V4 AS SELECT ID FROM V3;"
         "CREATE VIEW V5 AS SELECT ID FROM V4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase master, target;
        // Only the target holds a row, ID 1, which passes the new WHERE ID > 0.
        target.ExecuteAll(std::string("CREATE TABLE T (ID INTEGER NOT NULL, C VARCHAR(10));"
                                      "INSERT INTO T VALUES (1, 'a');"
                                      "CREATE VIEW V0 AS SELECT ID, C FROM T;") +
                          c.target);
        master.ExecuteAll(std::string("CREATE TABLE T (ID INTEGER NOT NULL, C VARCHAR(10));"
                                      "CREATE VIEW V0 AS SELECT ID, C FROM T WHERE ID > 0;") +
                          c.master);

        const ToolResult update = RunTool("--execute --check " + master.ConnectionString() + " " + target.ConnectionString());
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
        EXPECT_EQ(update.Err.find("error:"), std::string::npos) << update.Err;
        EXPECT_EQ(velmora::test::WitnessOf(target.ConnectionString()), velmora::test::WitnessOf(master.ConnectionString()));
        AttachedStatement st(target.ConnectionString());
        // The first case's name starts with "V" and reads its top view V4. The second reads V5.
        st.SQL.SQL().SetText(c.name[0] == 'V' ? "select count(*) from V4" : "select count(*) from V5");
        st.SQL.ExecQuery();
        ASSERT_TRUE(st.SQL.Next());
        // A count of 1 shows that the one row reaches the top of the chain through every
        // re-created view.
        EXPECT_EQ(st.SQL.Fields()[0].AsString(), "1") << "the rows are read through the re-created chain";
    }
}

// A server that accepts the connection and stays silent: an interrupt ends dbcompare at once with
// exit 2, and without one the connect timeout ends the attach with one error line.
TEST(DbCompareRoundTrip, SilentServerIsLeftOnAnInterruptOrAfterTheConnectTimeout) {
    velmora::test::SilentServer silent;
    // Master and target are the same address on the silent server.
    const std::string hung = "127.0.0.1/" + std::to_string(silent.Port()) + ":/nowhere/x.fdb";
    for (const char* signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        const auto start = std::chrono::steady_clock::now();
        // The second argument runs beside the tool and sends the signal after one second. The tool
        // must then end well before any timeout.
        const ToolResult r = RunTool("--check " + hung + " " + hung, std::string("sleep 1; kill -") + signal + " $pid");
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.Exit, 2) << r.Err;
        EXPECT_LT(seconds, 5);
        // Both SIGINT and SIGTERM end the run with "dbcompare: interrupted" and exit 2.
        EXPECT_NE(r.Err.find("dbcompare: interrupted"), std::string::npos) << r.Err;
    }
    const auto start = std::chrono::steady_clock::now();
    const ToolResult r = RunTool("--check " + hung + " " + hung);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.Exit, 2);
    EXPECT_LT(seconds, 30);
    // Without a signal the connect timeout ends the attach. Exactly one "error: " line is printed,
    // and no follow-up "not connected" error.
    EXPECT_EQ(Count(r.Err, "error: "), 1u) << "the cause is reported once:\n" << r.Err;
    EXPECT_EQ(r.Err.find("not connected"), std::string::npos) << r.Err;
}

// Database files in a folder with a Cyrillic name are reached: the program takes its locale from
// the environment as isql-fb does.
TEST(DbCompareRoundTrip, DatabaseInAFolderWithACyrillicNameIsCompared) {
    const std::filesystem::path folder =
        std::filesystem::path(velmora::test::UniqueScratchPath("Папка")) / "Велмора";
    std::filesystem::create_directories(folder);
    // Both folders are opened to everyone, so the server can create the database file in them.
    std::filesystem::permissions(folder.parent_path(), std::filesystem::perms::all);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string database = "127.0.0.1:" + (folder / "база.fdb").string();
    ExportCredentials();
    // The UTF-8 locale lets isql-fb read the Cyrillic path, which the program also takes from its
    // environment.
    const std::string utf8 = "LC_ALL=C.UTF-8 ";
    ASSERT_EQ(Shell("echo \"CREATE DATABASE '" + database + "'; CREATE TABLE T (ID INTEGER); COMMIT;\" | " + utf8 +
                    "isql-fb -q -b >/dev/null 2>&1"),
              0);
    // The single quotes keep each path one shell word.
    const ToolResult r = RunTool("--check '" + database + "' '" + database + "'");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    // No transliteration error for the Cyrillic path.
    EXPECT_EQ(r.Err.find("transliterate"), std::string::npos) << r.Err;
    // The drop's exit status is not checked; the folder is removed next in any case.
    Shell("echo \"DROP DATABASE;\" | " + utf8 + "isql-fb -q '" + database + "' >/dev/null 2>&1");
    std::filesystem::remove_all(folder.parent_path());
}
