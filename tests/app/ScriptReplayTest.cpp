// The scripts the tool saves replay: Firebird's isql, given each saved script on a copy of the
// target, makes the same metadata and rows as the tool's own execution.
#include "AppTestSupport.h"
#include "IBTestAttachment.h"
#include "WorkflowTestKit.h"

#include "UpdateSettings.h"
#include "UpdateWorkflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace velmora;
using namespace velmora::test;

namespace fs = std::filesystem;

namespace {

// Runs a saved script with isql-fb against aDatabase: only its CONNECT statements are pointed there
// (the saved ones name the tool's target and hide the password; isql takes the user and the
// password from the environment). Returns isql's exit status; its output goes to aOutput.
int Replay(const fs::path& aScript, const std::string& aDatabase, const fs::path& aOutput) {
    const std::string saved = FileContent(aScript);
    const std::regex connect(R"(CONNECT\s+'[^']*'[^;]*;)");
    EXPECT_TRUE(std::regex_search(saved, connect)) << aScript;
    const fs::path replay = aOutput.parent_path() / (aScript.filename().string() + ".replay");
    std::ofstream(replay, std::ios::binary) << std::regex_replace(saved, connect, "CONNECT '" + aDatabase + "';");
    const std::string command = "isql-fb -q -b -i '" + replay.string() + "' >'" + aOutput.string() + "' 2>&1";
    return std::system(command.c_str());
}

}  // namespace

// In a UTF8 and in a WIN1251 sample: the saved scripts hold their texts in the bytes of the
// character set their SET NAMES names, and isql, given them as saved (their own SET NAMES, no -ch),
// makes on a copy of the target what the tool's own run made, the Cyrillic texts included.
TEST(ScriptReplayTest, SavedUpdateAndDataScriptsReplayWithIsql) {
    const struct {
        const char* charset;
        std::string description;  // 'Условия на плащане' as the update script holds it
        std::string fallback;     // 'няма' likewise
    } cases[] = {
        {"UTF8", "'Условия на плащане'", "'няма'"},
        {"WIN1251", "'\xD3\xF1\xEB\xEE\xE2\xE8\xFF \xED\xE0 \xEF\xEB\xE0\xF9\xE0\xED\xE5'", "'\xED\xFF\xEC\xE0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        SampleDirectory replayed("replayed", c.charset);  // a copy of the target as it was before the update
        SampleDirectory sample("app", c.charset);
        {
            // Texts outside ASCII in the update script: a description and a default.
            AttachedStatement master(sample.SourceConnectionString());
            master.Exec("COMMENT ON TABLE PAYMENT_TERMS IS 'Условия на плащане'");
            master.Exec("ALTER TABLE CUSTOMERS ADD NOTE VARCHAR(20) DEFAULT 'няма'");
        }
        RecordingHost shown;
        TUpdateWorkflow workflow({TestCredentials().user, TestCredentials().password}, shown.Host());
        ASSERT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.AllLines);
        ASSERT_TRUE(workflow.Compare()) << ::testing::PrintToString(shown.AllLines);
        ASSERT_TRUE(workflow.Execute() && !workflow.StatementsFailed()) << ::testing::PrintToString(shown.AllLines);
        workflow.Lists();
        ASSERT_FALSE(workflow.StatementsFailed()) << ::testing::PrintToString(shown.AllLines);

        std::vector<fs::path> scripts;
        for (const std::string& name : sample.BackupFiles())
            if (name.rfind("update_", 0) == 0 && fs::path(name).extension() == ".sql")
                scripts.push_back(sample.Path() / "Backup" / name);
        ASSERT_EQ(scripts.size(), 1u);
        const std::string saved = FileContent(scripts[0]);
        EXPECT_NE(saved.find("SET NAMES " + std::string(c.charset) + ";"), std::string::npos) << saved;
        EXPECT_NE(saved.find(c.description), std::string::npos) << "the description in " << c.charset;
        EXPECT_NE(saved.find(c.fallback), std::string::npos) << "the default in " << c.charset;

        const fs::path output = replayed.Path() / "isql.txt";
        EXPECT_EQ(Replay(scripts[0], replayed.TargetConnectionString(), output), 0) << FileContent(output);
        EXPECT_EQ(WitnessOf(replayed.TargetConnectionString()), WitnessOf(sample.TargetConnectionString()));
        EXPECT_EQ(TableRows(replayed.TargetConnectionString(), "RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PAYMENT_TERMS'",
                            "CAST(RDB$DESCRIPTION AS VARCHAR(60))"),
                  std::vector<std::string>{"Условия на плащане"});

        // The data script left by step 5 is that of its last table.
        const std::string table = ListTables.back();
        ASSERT_NE(TableRows(replayed.TargetConnectionString(), table, "*"),
                  TableRows(sample.TargetConnectionString(), table, "*"));
        EXPECT_EQ(Replay(sample.Path() / "Result.SQL", replayed.TargetConnectionString(), output), 0)
            << FileContent(output);
        EXPECT_EQ(TableRows(replayed.TargetConnectionString(), table, "*"),
                  TableRows(sample.TargetConnectionString(), table, "*"));
    }
}

// The saved update script carries no password and replays as it was saved: Firebird's isql, given
// the file with ISC_USER and ISC_PASSWORD set, on step 1's backup put back in the target's place,
// makes what the tool's own run made. The backup itself is opened by the server as it was copied.
TEST(ScriptReplayTest, TheSavedUpdateScriptReplaysAsSavedOnTheBackupOfStepOne) {
    SampleDirectory sample;
    {
        RecordingHost shown;
        TUpdateWorkflow workflow({TestCredentials().user, TestCredentials().password}, shown.Host());
        ASSERT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.AllLines);
        ASSERT_TRUE(workflow.Compare()) << ::testing::PrintToString(shown.AllLines);
        ASSERT_TRUE(workflow.Execute() && !workflow.StatementsFailed()) << ::testing::PrintToString(shown.AllLines);
    }  // the tool's attachments end with it
    fs::path script, backup;
    for (const std::string& name : sample.BackupFiles()) {
        if (name.rfind("update_", 0) == 0) script = fs::path("Backup") / name;
        if (name.ends_with(".fdb")) backup = sample.Path() / "Backup" / name;
    }
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(backup.empty());
    const std::string saved = FileContent(sample.Path() / script);
    EXPECT_NE(saved.find("CONNECT '" + sample.TargetConnectionString() + "' USER '" + TestCredentials().user + "';"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("PASSWORD"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(TestCredentials().password), std::string::npos);

    const std::string target = sample.TargetConnectionString();
    const std::string updated = WitnessOf(target);
    fs::rename(backup, sample.Path() / "Velmora.fdb");
    ASSERT_NE(WitnessOf(target), updated) << "the backup holds the target as it was before the update";
    // As the administrator would: in the application's folder, the credentials in the environment.
    const std::string command = "cd '" + sample.Path().string() + "' && isql-fb -q -b -i '" + script.string() +
                                "' >isql.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << FileContent(sample.Path() / "isql.txt");
    EXPECT_EQ(WitnessOf(target), updated);
}
