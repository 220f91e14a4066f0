// Script sides that change what they created: a release kept as a base script and a migration
// script (drops, alters, renames and revokes) reads as the database made by running them; Firebird's own
// employee.sql reads as the database made from it. A script that cannot be read costs time in
// proportion to its size and names a bounded number of its errors; --run-script logs what the
// executor does not run as skipped.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using velmora::test::ScratchDatabase;
using namespace dbcompare::testkit;

namespace {

// A file of the scratch directory holding aText; its name ends in .sql.
std::string ScriptFile(const std::string& aStem, const std::string& aText) {
    const std::string file = velmora::test::UniqueScratchPath(aStem) + ".sql";
    std::ofstream(file, std::ios::binary) << aText;
    return file;
}

void RunIsql(const ScratchDatabase& aDb, const std::string& aFile) {
    std::string output;
    ASSERT_TRUE(velmora::test::RunIsqlScript(aDb, aFile, "", output)) << output;
}

// Both ways round: the script and the database compare equal, and the script holds its header only.
void ExpectSame(const std::string& aScript, const ScratchDatabase& aDb) {
    for (const std::string& args : {aScript + " " + aDb.ConnectionString(), aDb.ConnectionString() + " " + aScript}) {
        SCOPED_TRACE(args);
        const ToolResult r = RunTool("--check " + args);
        EXPECT_EQ(r.Exit, 0) << r.Err << "\n" << r.Out;
        EXPECT_EQ(ErrorLines(r.Err), Lines{}) << r.Err;
        EXPECT_EQ(r.Out.find("ALTER "), std::string::npos) << r.Out;
        EXPECT_EQ(r.Out.find("DROP "), std::string::npos) << r.Out;
        EXPECT_EQ(r.Out.find("CREATE "), std::string::npos) << r.Out;
    }
}

const char* const kBase = R"(SET SQL DIALECT 3;
CREATE DOMAIN D_NUM INTEGER;
CREATE DOMAIN D_OLD VARCHAR(5);
CREATE DOMAIN D_NAME VARCHAR(10);
CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(10), B INTEGER, C INTEGER, OLD_COL INTEGER, CONSTRAINT PK_T PRIMARY KEY (ID));
CREATE TABLE U (ID INTEGER NOT NULL, N D_NUM, M D_NAME, CONSTRAINT UQ_U UNIQUE (ID));
CREATE TABLE GONE (ID INTEGER NOT NULL PRIMARY KEY);
CREATE INDEX IX_GONE ON GONE (ID);
CREATE VIEW V_GONE AS SELECT ID, A FROM T;
CREATE VIEW V_KEPT AS SELECT ID, C FROM T;
CREATE SEQUENCE G_GONE;
CREATE EXCEPTION E_GONE 'gone';
CREATE INDEX IX_T_B ON T (B);
CREATE DOMAIN D_REN INTEGER;
CREATE TABLE W (ID INTEGER NOT NULL, R D_REN, K INTEGER);
CREATE INDEX IX_W_K ON W (K);
CREATE ROLE R_GONE;
CREATE ROLE R_KEPT;
GRANT SELECT ON W TO R_GONE;
GRANT R_GONE TO SOME_USER;
GRANT SELECT, INSERT ON W TO R_KEPT WITH GRANT OPTION;
GRANT UPDATE (K) ON W TO U_COLS;
GRANT ALL ON W TO U_ALL;
SET TERM ^ ;
CREATE PROCEDURE P_GONE AS BEGIN END^
CREATE TRIGGER TR_GONE FOR T BEFORE INSERT AS BEGIN END^
SET TERM ; ^
COMMIT;
)";

const char* const kMigration = R"(DROP VIEW V_GONE;
DROP TRIGGER TR_GONE;
DROP TABLE GONE;
DROP SEQUENCE G_GONE;
DROP EXCEPTION E_GONE;
DROP PROCEDURE P_GONE;
DROP INDEX IX_T_B;
DROP DOMAIN D_OLD;
ALTER TABLE T DROP OLD_COL;
ALTER TABLE T ALTER COLUMN A TYPE VARCHAR(20);
ALTER TABLE T ALTER COLUMN B TO B2, ALTER COLUMN C SET DEFAULT 5;
ALTER TABLE T ALTER C POSITION 2;
ALTER TABLE U DROP CONSTRAINT UQ_U;
ALTER DOMAIN D_NUM TYPE BIGINT;
ALTER DOMAIN D_NUM SET DEFAULT 0;
ALTER DOMAIN D_NAME TYPE VARCHAR(30);
ALTER DOMAIN D_REN TO D_RENAMED;
ALTER TABLE W ALTER K TO K2;
DROP ROLE R_GONE;
REVOKE GRANT OPTION FOR SELECT ON W FROM R_KEPT;
REVOKE UPDATE ON W FROM U_COLS;
REVOKE DELETE, UPDATE ON W FROM U_ALL;
COMMIT;
)";

}  // namespace

TEST(DbCompareScriptChanges, EmployeeScriptReadsAsItsDatabase) {
    ScratchDatabase employee("");
    ASSERT_NO_FATAL_FAILURE(LoadEmployee(employee));
    const std::string script = velmora::test::UniqueScratchPath("employee") + ".sql";
    ASSERT_EQ(Shell(std::string("zcat ") + kEmployeeScript + " >" + script), 0);
    ExpectSame(script, employee);
    std::filesystem::remove(script);
}

TEST(DbCompareScriptChanges, BaseAndMigrationScriptsReadAsTheDatabaseTheyMake) {
    ScratchDatabase db("UTF8");
    const std::string base = ScriptFile("base", kBase), migration = ScriptFile("migration", kMigration);
    ASSERT_NO_FATAL_FAILURE(RunIsql(db, base));
    ASSERT_NO_FATAL_FAILURE(RunIsql(db, migration));
    // The release as its history: the base script and the migration, read in order.
    const std::string release = ScriptFile("release", "INPUT '" + base + "';\nINPUT '" + migration + "';\n");
    ExpectSame(release, db);
    // The base alone still differs by what the migration did.
    const ToolResult before = RunTool("--check " + base + " " + db.ConnectionString());
    EXPECT_EQ(before.Exit, 1) << before.Err;
    for (const std::string& file : {base, migration, release}) std::filesystem::remove(file);
}

// Two megabytes of random words as MASTER: an error, with a bounded number of error lines,
// read and refused once whatever the count of its errors; the same through --run-script.
TEST(DbCompareScriptChanges, ARandomTextIsRefusedWithABoundedReport) {
    std::mt19937 random(27);
    std::string text;
    while (text.size() < 2 * 1024 * 1024) {
        const int length = 2 + static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
        text += random() % 10 == 0 ? '\n' : ' ';
    }
    const std::string garbage = ScriptFile("garbage", text);
    ScratchDatabase db;
    for (const std::string& args : {garbage + " " + db.ConnectionString(), "--run-script " + garbage + " " + db.ConnectionString()}) {
        SCOPED_TRACE(args);
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Exit, 2) << r.Err.substr(0, 2000);
        EXPECT_LE(Count(r.Err, "\n"), 250u) << r.Err.substr(0, 2000);
        EXPECT_NE(r.Err.find("more not reported"), std::string::npos) << r.Err.substr(0, 2000);
    }
    std::filesystem::remove(garbage);
}

// What the executor runs is logged as executed; SELECT and the SET statements of isql are
// logged as skipped with their first line and counted in the summary.
TEST(DbCompareScriptChanges, RunScriptLogsSkippedStatementsAsSkipped) {
    ScratchDatabase db;
    const std::string script = ScriptFile("skips", "SELECT COUNT(*)\nFROM RDB$DATABASE;\nSET TRANSACTION;\nSET ROLE R_ANY;\n"
                                                   "CREATE TABLE ADDED (ID INTEGER);\nSET STATS ON;\n");
    const ToolResult r = RunTool("--run-script " + script + " " + db.ConnectionString());
    EXPECT_EQ(r.Exit, 0) << r.Err;
    for (const char* skipped : {"< Skipping statement >: SELECT COUNT(*)\n", "< Skipping statement >: SET TRANSACTION\n",
                                "< Skipping statement >: SET ROLE R_ANY\n", "< Skipping statement >: SET STATS ON\n"})
        EXPECT_NE(r.Err.find(skipped), std::string::npos) << skipped << "\n" << r.Err;
    EXPECT_EQ(r.Err.find("< Exec SQL >: SELECT"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("< Exec SQL >: SET"), std::string::npos) << r.Err;
    EXPECT_EQ(Count(r.Err, "< Exec SQL >: "), 1u) << r.Err;
    EXPECT_NE(r.Err.find("dbcompare: 4 statement(s) of the script skipped"), std::string::npos) << r.Err;
    EXPECT_EQ(Rows(db.ConnectionString(), "select count(*) from rdb$relations where rdb$relation_name = 'ADDED'"),
              Lines{"1"});
    std::filesystem::remove(script);
}
