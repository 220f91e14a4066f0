// dbcompare with script files on the real server: a database's isql-fb -x script compares equal to
// the database, both ways round; a release kept as a script updates a target as the database made
// from it does; saved update scripts run again through --run-script and through isql-fb -i with
// the result of the statement list they were saved from, their texts in the encoding of their
// SET NAMES; the rules for script arguments.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace dbcompare::testkit;

namespace {

// isql-fb -x of the database as it writes it, in a file whose name is returned. Firebird 3's isql
// does not write whether an index is inactive: every index is made active first.
std::string IsqlScriptOf(const ScratchDatabase& aDb) {
    aDb.Execute("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                "WHERE RDB$INDEX_INACTIVE = 1 INTO :N DO EXECUTE STATEMENT 'ALTER INDEX \"' || N || '\" ACTIVE'; END");
    const std::string file = velmora::test::UniqueScratchPath("isql-x") + ".sql";
    EXPECT_EQ(Shell("isql-fb -x -ch UTF8 " + aDb.ConnectionString() + " >" + file + " 2>&1"), 0) << ReadFile(file);
    return file;
}

// A saved script pointed at another database: only its CONNECT changes (isql takes the user and
// the password from the environment).
std::string PointedAt(const std::string& aScript, const ScratchDatabase& aDb) {
    const std::string file = velmora::test::UniqueScratchPath("replay") + ".sql";
    std::ofstream(file, std::ios::binary) << std::regex_replace(ReadFile(aScript), std::regex(R"(CONNECT\s+'[^']*'[^;]*;)"),
                                                                "CONNECT '" + aDb.ConnectionString() + "';");
    return file;
}

// isql-fb -x of the database with what Firebird 3's isql leaves out, the inactive indices, added
// as a release script holds them.
std::string ReleaseScriptOf(const ScratchDatabase& aDb) {
    const std::string file = velmora::test::UniqueScratchPath("release") + ".sql";
    const std::string query = velmora::test::UniqueScratchPath("inactive") + ".sql";
    std::ofstream(query) << "SET HEADING OFF;\nSELECT 'ALTER INDEX ' || TRIM(RDB$INDEX_NAME) || ' INACTIVE;' "
                            "FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1;\n";
    EXPECT_EQ(Shell("isql-fb -x -ch UTF8 " + aDb.ConnectionString() + " >" + file + " 2>&1 && isql-fb -q -i " + query +
                    " " + aDb.ConnectionString() + " >>" + file + " 2>&1"),
              0)
        << ReadFile(file);
    std::filesystem::remove(query);
    return file;
}

// The lines that differ between two scripts, as diff writes them (< first, > second).
std::string Differences(const std::string& aFirst, const std::string& aSecond) {
    const std::string first = velmora::test::UniqueScratchPath("first"), second = velmora::test::UniqueScratchPath("second");
    const std::string out = velmora::test::UniqueScratchPath("diff");
    std::ofstream(first, std::ios::binary) << aFirst;
    std::ofstream(second, std::ios::binary) << aSecond;
    Shell("diff " + first + " " + second + " >" + out);
    const std::string differences = ReadFile(out);
    for (const std::string& file : {first, second, out}) std::filesystem::remove(file);
    return differences;
}

}  // namespace

TEST(DbCompareScriptSide, IsqlExtractOfADatabaseComparesEqualToItBothWaysRound) {
    for (const char* fixture : {"catalog_old.sql", "catalog_new.sql", "code_old.sql", "code_new.sql",
                                "parser_catalog.sql", "employee"}) {
        SCOPED_TRACE(fixture);
        const bool employee = std::string(fixture) == "employee";
        ScratchDatabase db(employee ? "" : "UTF8");
        if (employee)
            LoadEmployee(db);
        else
            LoadFixture(db, fixture);
        const std::string script = IsqlScriptOf(db);
        for (const std::string& args : {"--check " + script + " " + db.ConnectionString(),
                                        "--check " + db.ConnectionString() + " " + script}) {
            const ToolResult r = RunTool(args);
            EXPECT_EQ(r.Exit, 0) << args << "\n" << r.Err << "\n" << r.Out;
            EXPECT_EQ(r.Err, "") << args;
        }
        std::filesystem::remove(script);
    }
}

// A script in the 8-bit set its SET NAMES names holds its texts in that set, as the database does:
// isql-fb -x of a WIN1251 database, written in WIN1251, compares equal to it, and updates an empty
// database to the same texts.
TEST(DbCompareScriptSide, AScriptInItsNamedEightBitSetKeepsItsTexts) {
    ScratchDatabase db("WIN1251"), empty("WIN1251");
    db.Execute("CREATE TABLE TERMS (ID INTEGER, NOTE VARCHAR(20) DEFAULT 'няма' CHECK (NOTE <> 'грешка'))");
    db.Execute("COMMENT ON TABLE TERMS IS 'Условия на плащане'");
    db.Execute("CREATE VIEW PLAIN_TERMS AS SELECT ID FROM TERMS WHERE NOTE = 'обикновени'");
    const std::string script = velmora::test::UniqueScratchPath("win1251-x") + ".sql";
    ASSERT_EQ(Shell("isql-fb -x -ch WIN1251 " + db.ConnectionString() + " >" + script + " 2>&1"), 0) << ReadFile(script);
    ASSERT_NE(ReadFile(script).find("'\xED\xFF\xEC\xE0'"), std::string::npos) << "isql wrote the default in WIN1251";
    for (const std::string& args : {"--check " + script + " " + db.ConnectionString(),
                                    "--check " + db.ConnectionString() + " " + script}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Exit, 0) << args << "\n" << r.Err << "\n" << r.Out;
    }
    const ToolResult update = RunTool("--execute --check " + script + " " + empty.ConnectionString());
    EXPECT_EQ(update.Exit, 0) << update.Err << update.Out;
    EXPECT_EQ(velmora::test::IsqlExtract(empty), velmora::test::IsqlExtract(db));
    std::filesystem::remove(script);
}

TEST(DbCompareScriptSide, AReleaseKeptAsAScriptUpdatesATargetAsTheDatabaseMadeFromIt) {
    struct Case {
        const char* release;
        const char* target;
    } const cases[] = {{"catalog_new.sql", "catalog_old.sql"}, {"code_new.sql", "code_old.sql"},
                       {"code_old.sql", "code_new.sql"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " -> " + c.release);
        ScratchDatabase release, byDatabase, byScript;
        LoadFixture(release, c.release);
        LoadFixture(byDatabase, c.target);
        LoadFixture(byScript, c.target);
        const std::string script = IsqlScriptOf(release);
        const ToolResult fromScript = RunTool("--execute --allow-data-loss --check " + script + " " + byScript.ConnectionString());
        EXPECT_EQ(fromScript.Exit, 0) << fromScript.Err;
        EXPECT_EQ(ErrorLines(fromScript.Err), Lines{});
        const ToolResult fromDatabase = RunTool("--execute --allow-data-loss " + release.ConnectionString() + " " + byDatabase.ConnectionString());
        EXPECT_EQ(fromDatabase.Exit, 0) << fromDatabase.Err;
        EXPECT_EQ(velmora::test::IsqlExtract(byScript), velmora::test::IsqlExtract(byDatabase));
        std::filesystem::remove(script);
    }
}

TEST(DbCompareScriptSide, AReleaseKeptAsAScriptGivesTheScriptOfTheDatabaseMadeFromIt) {
    struct Case {
        const char* release;
        const char* target;  // nullptr: an empty database
    } const cases[] = {{"catalog_new.sql", "catalog_old.sql"}, {"catalog_old.sql", "catalog_new.sql"},
                       {"code_new.sql", "code_old.sql"},       {"code_old.sql", "code_new.sql"},
                       {"code_new.sql", nullptr},              {"employee", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target ? c.target : "empty") + " -> " + c.release);
        const bool employee = std::string(c.release) == "employee";
        // A script that states no database character set takes the target's: both are alike here.
        ScratchDatabase release(employee ? "" : "UTF8"), target(employee ? "" : "UTF8");
        if (employee)
            LoadEmployee(release);
        else
            LoadFixture(release, c.release);
        if (c.target) LoadFixture(target, c.target);
        const std::string script = ReleaseScriptOf(release);
        const ToolResult fromScript = RunTool(script + " " + target.ConnectionString());
        const ToolResult fromDatabase = RunTool(release.ConnectionString() + " " + target.ConnectionString());
        EXPECT_EQ(fromScript.Exit, 0) << fromScript.Err;
        EXPECT_EQ(fromDatabase.Exit, 0) << fromDatabase.Err;
        EXPECT_TRUE(fromScript.Out == fromDatabase.Out) << Differences(fromDatabase.Out, fromScript.Out);
        std::filesystem::remove(script);
    }
}

TEST(DbCompareScriptSide, SavedScriptsRunAgainWithTheResultOfTheirStatementList) {
    for (const FixtureDirection& d : kFixtureDirections) {
        SCOPED_TRACE(std::string(d.target) + " -> " + d.master);
        ScratchDatabase master, executed, loaded, replayed;
        LoadFixture(master, d.master);
        for (const ScratchDatabase* db : {&executed, &loaded, &replayed}) LoadFixture(*db, d.target);
        // The releases drop columns that hold rows: the update and its saved script run knowing it.
        const std::string saved = velmora::test::UniqueScratchPath("saved") + ".sql";
        const ToolResult update =
            RunTool("--execute --allow-data-loss -o " + saved + " " + master.ConnectionString() + " " + executed.ConnectionString());
        ASSERT_EQ(update.Exit, 0) << update.Err;
        const std::string witness = velmora::test::IsqlExtract(executed);

        const ToolResult run = RunTool("--allow-data-loss --run-script " + saved + " " + loaded.ConnectionString());
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(ErrorLines(run.Err), Lines{}) << run.Err;
        EXPECT_NE(run.Err.find("Script loaded."), std::string::npos) << run.Err;
        EXPECT_EQ(velmora::test::IsqlExtract(loaded), witness);

        const std::string replay = PointedAt(saved, replayed);
        const std::string log = velmora::test::UniqueScratchPath("isql-log");
        EXPECT_EQ(Shell("isql-fb -q -b -i " + replay + " >" + log + " 2>&1"), 0) << ReadFile(log);
        EXPECT_EQ(velmora::test::IsqlExtract(replayed), witness);
        for (const std::string& file : {saved, replay, log}) std::filesystem::remove(file);
    }
}

// The script of -o holds its texts in the character set its SET NAMES names (the one the engine
// executes them in): isql replaying it, and --run-script loading it (also behind a UTF-8 byte-order
// mark), store the texts as the master holds them.
TEST(DbCompareScriptSide, SavedScriptIsWrittenAndRunInTheEncodingOfItsSetNames) {
    for (const std::string charset : {"UTF8", "WIN1251"}) {
        SCOPED_TRACE(charset);
        ScratchDatabase master(charset), target(charset), loaded(charset);
        for (const ScratchDatabase* db : {&master, &target, &loaded}) db->Execute("CREATE TABLE TERMS (ID INTEGER)");
        master.Execute("COMMENT ON TABLE TERMS IS 'Условия на плащане'");
        master.Execute("ALTER TABLE TERMS ADD NOTE VARCHAR(20) DEFAULT 'няма'");
        const std::string witness = velmora::test::IsqlExtract(master);
        const std::string saved = velmora::test::UniqueScratchPath("saved") + ".sql";
        const ToolResult update = RunTool("-o " + saved + " " + master.ConnectionString() + " " + target.ConnectionString());
        ASSERT_EQ(update.Exit, 0) << update.Err;
        const std::string text = ReadFile(saved);
        EXPECT_NE(text.find("SET NAMES " + charset), std::string::npos) << text;
        if (charset == "WIN1251") {
            EXPECT_NE(text.find("'\xD3\xF1\xEB\xEE\xE2\xE8\xFF \xED\xE0 \xEF\xEB\xE0\xF9\xE0\xED\xE5'"), std::string::npos)
                << "the description in WIN1251";
            EXPECT_NE(text.find("'\xED\xFF\xEC\xE0'"), std::string::npos) << "the default in WIN1251";
            EXPECT_EQ(text.find("Условия"), std::string::npos) << "no UTF-8 under SET NAMES WIN1251";
        } else {
            EXPECT_NE(text.find("'Условия на плащане'"), std::string::npos) << text;
        }

        const std::string replay = PointedAt(saved, target);
        const std::string log = velmora::test::UniqueScratchPath("isql-log");
        EXPECT_EQ(Shell("isql-fb -q -b -i " + replay + " >" + log + " 2>&1"), 0) << ReadFile(log);
        EXPECT_EQ(velmora::test::IsqlExtract(target), witness);

        const ToolResult run = RunTool("--run-script " + saved + " " + loaded.ConnectionString());
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(velmora::test::IsqlExtract(loaded), witness) << "--run-script";

        if (charset == "UTF8") {  // a UTF-8 byte-order mark is read as such and dropped
            ScratchDatabase marked(charset);
            marked.Execute("CREATE TABLE TERMS (ID INTEGER)");
            const std::string withMark = velmora::test::UniqueScratchPath("marked") + ".sql";
            std::ofstream(withMark, std::ios::binary) << "\xEF\xBB\xBF" << text;
            const ToolResult markedRun = RunTool("--run-script " + withMark + " " + marked.ConnectionString());
            EXPECT_EQ(markedRun.Exit, 0) << markedRun.Err;
            EXPECT_EQ(velmora::test::IsqlExtract(marked), witness) << "--run-script of a marked script";
            std::filesystem::remove(withMark);
        }
        for (const std::string& file : {saved, replay, log}) std::filesystem::remove(file);
    }
}

TEST(DbCompareScriptSide, ScriptArgumentsThatCannotWorkAreRefused) {
    ScratchDatabase db;
    db.Execute("CREATE TABLE KEEP (ID INTEGER)");
    const std::string dir = velmora::test::UniqueScratchPath("scripts");
    std::filesystem::create_directories(dir);
    const std::string broken = dir + "/broken.sql", failing = dir + "/failing.sql", release = dir + "/release.sql";
    std::ofstream(broken) << "CREATE TABLE LOADED (ID INTEGER);\nCREATE TABLE (ID INTEGER);\n";
    std::ofstream(failing) << "CREATE TABLE ADDED (ID INTEGER);\nDROP TABLE NO_SUCH_TABLE;\n";
    std::ofstream(release) << "CREATE TABLE KEEP (ID INTEGER);\n";
    struct Case {
        std::string args;
        std::string errPart;
    } const cases[] = {
        {"--execute " + release + " " + broken, "dbcompare: a script TARGET cannot be updated: --execute needs a database"},
        {"--run-script " + release + " " + db.ConnectionString() + " " + db.ConnectionString(), "dbcompare: too many arguments"},
        {"--run-script " + release, "dbcompare: TARGET is required"},
        {"--run-script " + release + " " + broken, "--run-script needs a database as TARGET"},
        {"--run-script " + dir + "/missing.sql " + db.ConnectionString(), "File not found: " + dir + "/missing.sql"},
        {"--run-script " + broken + " " + db.ConnectionString(), "Line:2"},
        // Its drop names a table without rows to count: the gate takes them to be at stake.
        {"--allow-data-loss --run-script " + failing + " " + db.ConnectionString(), "dbcompare: 1 statement(s) of the script failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(c.errPart), std::string::npos) << r.Err;
    }
    // A script that could not be read whole runs not at all; a failing statement does not stop the others.
    AttachedStatement q(db.ConnectionString());
    ASSERT_TRUE(q.Open("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LOADED'), "
                       "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ADDED') FROM RDB$DATABASE"));
    EXPECT_EQ(q.SQL.Fields()[0].AsString(), "0");
    EXPECT_EQ(q.SQL.Fields()[1].AsString(), "1");
    // Two scripts compare offline, a script TARGET only to standard output or a file.
    const ToolResult offline = RunTool("--check " + release + " " + release);
    EXPECT_EQ(offline.Exit, 0) << offline.Err;
    std::filesystem::remove_all(dir);
}
