// Replace-all, masking, stamps and names, the check rule, connection strings, the database selector.
#include "DataModule.h"
#include "ProgramVersion.h"
#include "UpdateText.h"
#include "UpdateWorkflow.h"

#include "qorScriptCheck.h"
#include "qorStatement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

using namespace velmora;

// Each case is traced through a single left-to-right pass. "a.fdb.fdb" gets both matches stamped,
// and "aaa" with "aa" gives six letters because the scan resumes after each inserted text. An
// empty search leaves the text unchanged.
TEST(UpdateTextTest, StrReplaceAllIsCaseSensitiveAndDoesNotRescanReplacements) {
    struct Case {
        const char *text, *search, *replacement, *expected;
    } cases[] = {
        {"Velmora.fdb", ".fdb", "_230928_142501.fdb", "Velmora_230928_142501.fdb"},
        {"a.fdb.fdb", ".fdb", "_s.fdb", "a_s.fdb_s.fdb"},
        {"Velmora", ".fdb", "_s.fdb", "Velmora"},
        {"aaa", "a", "aa", "aaaaaa"},  // the replacement holds the search: not replaced again
        {"Velmora3.fdb", "3", "", "Velmora.fdb"},
        {"ABC abc", "abc", "x", "ABC x"},
        {"text", "", "x", "text"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StrReplaceAll(c.text, c.search, c.replacement), c.expected) << c.text;
}

TEST(UpdateTextTest, StampsAndBackupNames) {
    // The fields are in local time. The year counts from 1900 and the month from 0, so 8 is
    // September; mktime then turns them into the time_t that TimeStamp formats as yymmdd_hhmmss.
    std::tm when{};
    when.tm_year = 2023 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 28;
    when.tm_hour = 14;
    when.tm_min = 25;
    when.tm_sec = 1;
    // Setting -1 lets mktime decide daylight saving itself, so 14:25:01 local time comes back
    // unshifted in the stamp.
    when.tm_isdst = -1;
    const std::string stamp = TimeStamp(std::mktime(&when));
    EXPECT_EQ(stamp, "230928_142501");
    EXPECT_TRUE(std::regex_match(TimeStampNow(), std::regex(R"(\d{6}_\d{6})")));

    // Every ".fdb" in the name becomes "_stamp.fdb", so a name that holds it twice is stamped
    // twice.
    EXPECT_EQ(DatabaseBackupName("Velmora.fdb", stamp), "Backup/Velmora_230928_142501.fdb");
    EXPECT_EQ(DatabaseBackupName("a.fdb.fdb", stamp), "Backup/a_230928_142501.fdb_230928_142501.fdb");
    // A name without ".fdb" is kept as it is under Backup, with no stamp.
    EXPECT_EQ(DatabaseBackupName("Velmora.gdb", stamp), "Backup/Velmora.gdb");
    EXPECT_EQ(ProgramBackupName("Velmora", stamp), "Backup/Velmora_230928_142501.exe");
    EXPECT_EQ(UpdateScriptName(stamp), "Backup/update_230928_142501.sql");
}

TEST(UpdateTextTest, ASavedUpdateScriptIsNeverOverwritten) {
    namespace fs = std::filesystem;
    // The names are relative to the current directory. The test therefore works in a fresh
    // directory named by the process id, and the previous directory is kept so it can be restored.
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("velmora-names-" + std::to_string(getpid()));
    fs::create_directories(dir / "Backup");
    fs::current_path(dir);
    std::ofstream("Backup/update_230928_142501.sql") << "x";
    // The stamped name is taken, so a counter suffix is added; with "_2" also taken the next free
    // one is "_3".
    EXPECT_EQ(UpdateScriptName("230928_142501"), "Backup/update_230928_142501_2.sql");
    std::ofstream("Backup/update_230928_142501_2.sql") << "x";
    EXPECT_EQ(UpdateScriptName("230928_142501"), "Backup/update_230928_142501_3.sql");
    // The directory is restored before removal, so later tests still run where they started.
    fs::current_path(previous);
    fs::remove_all(dir);
}

TEST(UpdateTextTest, CheckRuleJudgesTheScriptPaneText) {
    // The check takes the script pane's whole text: the rendered lines, each followed by CR LF.
    const std::vector<std::string> header = {"/* Server version: LI-V3.0.11 */", "SET NAMES UTF8;", "",
                                             "SET SQL DIALECT 3;", "",
                                             "CONNECT '127.0.0.1:/a/Velmora.fdb' USER 'SYSDBA' PASSWORD '***';", ""};
    std::vector<std::string> changed = header;
    changed.insert(changed.end(), {"ALTER TABLE CUSTOMERS ADD EMAIL VARCHAR(120);", ""});
    EXPECT_TRUE(qor::ScriptHoldsOnlyHeader(qor::qorJoinLines(header), header));
    EXPECT_FALSE(qor::ScriptHoldsOnlyHeader(qor::qorJoinLines(changed), header));
    // Empty pane text does not count as header-only, so an empty pane never passes the check.
    EXPECT_FALSE(qor::ScriptHoldsOnlyHeader(qor::qorJoinLines({}), header));
}

TEST(UpdateTextTest, VersionHasFourNumbers) {
    EXPECT_TRUE(std::regex_match(GetAppVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << GetAppVersion();
}

TEST(UpdateTextTest, ServerNamesThatWouldRedirectThePathAreRefused) {
    for (const char* good : {"127.0.0.1", "db-server.example.com", "localhost/3051", "host/gds_db", "[::1]",
                             "[fe80::1]/3050", "SERVER_2"})
        EXPECT_TRUE(IsValidServerName(good)) << good;
    // These are refused: an empty name, a colon outside brackets, a trailing slash, a space, an
    // unclosed bracket, a colon after the port, and a quote.
    for (const char* bad : {"", "host:/etc/db.fdb", "host:", "/tmp", "host/", "a b", "[::1", "host/30:50", "h'x"})
        EXPECT_FALSE(IsValidServerName(bad)) << bad;
}

TEST(UpdateTextTest, ConnectionStringsUseTheServerOnlyWithASelectedDatabase) {
    EXPECT_EQ(TargetDatabaseName("10.0.0.5", "Velmora.fdb", "/srv/app", "Velmora.fdb"), "10.0.0.5:/srv/app/Velmora.fdb");
    // The master lies in the Update subdirectory of the application directory.
    EXPECT_EQ(SourceDatabaseName("10.0.0.5", "Velmora.fdb", "/srv/app", "Source.fdb"),
              "10.0.0.5:/srv/app/Update/Source.fdb");
    EXPECT_EQ(TargetDatabaseName("", "Velmora.fdb", "/srv/app", "Velmora.fdb"), "127.0.0.1:/srv/app/Velmora.fdb");
    EXPECT_EQ(SourceDatabaseName("", "Velmora.fdb", "/srv/app", "Source.fdb"), "127.0.0.1:/srv/app/Update/Source.fdb");
    EXPECT_EQ(SourceDatabaseName("10.0.0.5", "", "/srv/app", "Source.fdb"), "127.0.0.1:/srv/app/Update/Source.fdb");
}

TEST(UpdateTextTest, DatabaseSelectorSetsTheWorkingNames) {
    TUpdateWorkflow workflow({"SYSDBA", "pw"}, {});
    // The digit of the selected name carries over to the master: Velmora3.fdb pairs with
    // Source3.fdb, while the program name stays "Velmora".
    workflow.SelectDatabase("Velmora3.fdb");
    EXPECT_EQ(workflow.sSourceDB, "Source3.fdb");
    EXPECT_EQ(workflow.sTargetDB, "Velmora3.fdb");
    EXPECT_EQ(workflow.sProgramName, "Velmora");
    // A second selection replaces every name the first one set.
    workflow.SelectDatabase("Velmora.fdb");
    EXPECT_EQ(workflow.sSourceDB, "Source.fdb");
    EXPECT_EQ(workflow.sTargetDB, "Velmora.fdb");
    EXPECT_EQ(workflow.sProgramName, "Velmora");
}
