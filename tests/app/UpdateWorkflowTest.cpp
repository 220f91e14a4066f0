// The workflow's steps on a sample application directory on the real server.
#include "AppTestSupport.h"
#include "IBTestAttachment.h"
#include "WorkflowTestKit.h"

#include "UpdateSettings.h"
#include "UpdateWorkflow.h"

#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

using namespace velmora;
using namespace velmora::test;

namespace {

TConnectionSettings Settings() { return {TestCredentials().user, TestCredentials().password}; }

// The user that a test's own second attachment shows in the target's list of sessions.
std::string OtherSessionUser() { return qor::qorUpperCase(TestCredentials().user); }

// The lines of a text file with CR LF line ends.
std::vector<std::string> FileLines(const std::filesystem::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A sample directory after step 1, with the modal messages of engine components recorded.
struct LoadedSample {
    LoadedSample() : Workflow(Settings(), Shown.Host()) {
        qor::SetShowMessageHandler([this](const std::string& aText) { Messages.push_back(aText); });
        Loaded = Workflow.Load();
    }
    ~LoadedSample() { qor::SetShowMessageHandler(nullptr); }
    SampleDirectory Sample;
    RecordingHost Shown;
    std::vector<std::string> Messages;
    TUpdateWorkflow Workflow;
    bool Loaded = false;
};

}  // namespace

TEST(UpdateWorkflowTest, LoadAttachesBothDatabasesAndBacksUpTargetAndProgram) {
    SampleDirectory sample;
    RecordingHost shown;
    TUpdateWorkflow workflow(Settings(), shown.Host());
    ASSERT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.Log);

    const std::vector<std::string> backups = sample.BackupFiles();
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_TRUE(std::regex_match(backups[0], std::regex(R"(Velmora_\d{6}_\d{6}\.exe)"))) << backups[0];
    EXPECT_TRUE(std::regex_match(backups[1], std::regex(R"(Velmora_\d{6}_\d{6}\.fdb)"))) << backups[1];
    EXPECT_EQ(backups[2], "run_" + backups[1].substr(8, 13) + ".log");  // the run's log, by the same stamp
    // The step ends saying where its files are.
    EXPECT_EQ(shown.Log, (std::vector<std::string>{"<Source> " + sample.SourceConnectionString(),
                                                   "<Target> " + sample.TargetConnectionString(),
                                                   "< Database backup. >", "< Program backup. >",
                                                   "Архиви: \"Backup/" + backups[1] + "\", \"Backup/" + backups[0] +
                                                       "\"; дневник: \"Backup/" + backups[2] + "\""}));
    EXPECT_EQ(std::filesystem::file_size(sample.Path() / "Backup" / backups[1]),
              std::filesystem::file_size(sample.Path() / "Velmora.fdb"));

    EXPECT_TRUE(workflow.DM().IBD_SOURCE.Connected());
    EXPECT_TRUE(workflow.DM().IBD_TARGET.Connected());
    TStepControls expected;
    expected.ConnectBtn = false;
    expected.CompareBtn = true;
    expected.eServer = false;
    expected.cbDatabase = false;
    EXPECT_EQ(workflow.Controls(), expected);
}

TEST(UpdateWorkflowTest, LoadRefusesWhileAnotherSessionIsAttachedAndCanBeRetried) {
    SampleDirectory sample;
    RecordingHost shown;
    TUpdateWorkflow workflow(Settings(), shown.Host());
    {
        auto other = NewAttachment(sample.TargetConnectionString());
        other->Open();
        EXPECT_FALSE(workflow.Load());
        ASSERT_FALSE(shown.Log.empty());
        EXPECT_EQ(shown.Log.back(), "Има активни клиентски сесии към Velmora: " + OtherSessionUser());
        EXPECT_FALSE(std::filesystem::exists(sample.Path() / "Backup"));
        TStepControls expected;  // step 1 stays available, the selector becomes usable
        expected.cbDatabase = true;
        EXPECT_EQ(workflow.Controls(), expected);
    }
    EXPECT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.Log);
    EXPECT_TRUE(shown.Logged("< Database backup. >"));
}

TEST(UpdateWorkflowTest, MissingProgramOrDatabaseFiles) {
    SampleDirectory sample;
    std::filesystem::remove(sample.Path() / "Velmora.exe");
    RecordingHost shown;
    TUpdateWorkflow workflow(Settings(), shown.Host());
    // Without the program's backup there is no way back: step 1 fails naming the file.
    EXPECT_FALSE(workflow.Load());
    EXPECT_TRUE(shown.Logged("< Database backup. >"));
    EXPECT_FALSE(shown.Logged("< Program backup. >"));
    ASSERT_FALSE(shown.Log.empty());
    EXPECT_NE(shown.Log.back().find("\"Velmora.exe\""), std::string::npos) << shown.Log.back();
    EXPECT_NE(shown.Log.back().find("No such file or directory"), std::string::npos) << shown.Log.back();
    EXPECT_FALSE(workflow.Controls().CompareBtn);

    // A master that does not exist: the client's error is the log line and step 1 stays available.
    RecordingHost shown2;
    TUpdateWorkflow other(Settings(), shown2.Host());
    other.SelectDatabase("Velmora3.fdb");  // master Update/Source3.fdb, which is not there
    EXPECT_FALSE(other.Load());
    ASSERT_EQ(shown2.Log.size(), 1u);
    EXPECT_NE(shown2.Log[0].find("Source3.fdb"), std::string::npos) << shown2.Log[0];
    EXPECT_TRUE(other.Controls().ConnectBtn);
    EXPECT_TRUE(other.Controls().eServer);
}

TEST(UpdateWorkflowTest, LogLinesShowThePasswordMasked) {
    RecordingHost shown;
    TUpdateWorkflow workflow({"SYSDBA", "Pw9x"}, shown.Host());
    workflow.LogNextLine(nullptr, "CONNECT 'db' USER 'SYSDBA' PASSWORD 'Pw9x'; -- Pw9xPw9x");
    workflow.LogNextLine(nullptr, "PW9X stays");
    EXPECT_EQ(shown.Log, (std::vector<std::string>{"CONNECT 'db' USER 'SYSDBA' PASSWORD '********'; -- ****************",
                                                   "PW9X stays"}));
}

TEST(UpdateWorkflowTest, FullRunBringsTheTargetUpToTheMaster) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded) << ::testing::PrintToString(run.Shown.Log);
    const SampleDirectory& sample = run.Sample;
    TUpdateWorkflow& workflow = run.Workflow;
    const RecordingHost& shown = run.Shown;
    const std::vector<std::string> customersBefore =
        TableRows(sample.TargetConnectionString(), "CUSTOMERS", "ID, NAME, CITY");

    ASSERT_TRUE(workflow.Compare()) << ::testing::PrintToString(shown.Log);
    // Nothing of the customer's data is at stake in the sample's release: one line says so.
    ASSERT_GE(shown.Log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(shown.Log.end() - 3, shown.Log.end() - 1),
              (std::vector<std::string>{"< Compare finished. >", "Загуба на данни: няма"}));
    EXPECT_TRUE(shown.ScriptPane.empty());
    std::vector<std::string> scripts;
    for (const std::string& name : sample.BackupFiles())
        if (std::regex_match(name, std::regex(R"(update_\d{6}_\d{6}\.sql)"))) scripts.push_back(name);
    ASSERT_EQ(scripts.size(), 1u);
    // The summary names the saved script and counts its statements (the sample's release adds
    // tables, columns and constraints: several).
    std::smatch summary;
    ASSERT_TRUE(std::regex_match(shown.Log.back(), summary,
                                 std::regex(R"re(Скрипт за обновяване: "Backup/(update_\d{6}_\d{6}\.sql)", команди: (\d+), със загуба на данни: 0, предупреждения: 0)re")))
        << shown.Log.back();
    EXPECT_EQ(summary[1].str(), scripts[0]);
    const std::string statements = summary[2].str();
    EXPECT_GT(std::stoi(statements), 1);

    ASSERT_TRUE(workflow.Execute());
    EXPECT_TRUE(shown.Logged("< Script executed succesfully! >")) << ::testing::PrintToString(shown.Log);
    EXPECT_EQ(shown.Log.back(), "Изпълнени команди: " + statements + " от " + statements + ", неуспешни: 0");

    EXPECT_TRUE(workflow.Check()) << ::testing::PrintToString(shown.AllLines);
    ASSERT_GE(shown.Log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(shown.Log.end() - 2, shown.Log.end()),
              (std::vector<std::string>{"< Check finished. >", "Velmora.fdb съответства на Source.fdb"}));
    // The check reads the databases through the engine; Firebird's own extractor witnesses it.
    EXPECT_EQ(WitnessOf(sample.TargetConnectionString()), WitnessOf(sample.SourceConnectionString()));
    // The check saved its own script; the update script executed in step 3 is still there.
    std::vector<std::string> saved;
    for (const std::string& name : sample.BackupFiles())
        if (name.rfind("update_", 0) == 0) saved.push_back(name);
    ASSERT_EQ(saved.size(), 2u) << ::testing::PrintToString(saved);
    const std::vector<std::string> updateScript = FilesHolding(sample.Path() / "Backup", "ALTER TABLE");
    ASSERT_EQ(updateScript.size(), 1u);
    EXPECT_NE(updateScript[0].find(scripts[0]), std::string::npos);

    workflow.Lists();
    EXPECT_FALSE(workflow.Controls().btnDataCompare);
    EXPECT_TRUE(run.Messages.empty()) << ::testing::PrintToString(run.Messages);
    for (const std::string& table : ListTables)
        EXPECT_EQ(TableRows(sample.TargetConnectionString(), table, "*"),
                  TableRows(sample.SourceConnectionString(), table, "*"))
            << table;
    EXPECT_EQ(TableRows(sample.TargetConnectionString(), "CUSTOMERS", "ID, NAME, CITY"), customersBefore);
    EXPECT_EQ(TableRows(sample.TargetConnectionString(), "INVOICES", "COUNT(*)"), std::vector<std::string>{"3"});

    EXPECT_TRUE(FilesHolding(sample.Path(), TestCredentials().password).empty())
        << ::testing::PrintToString(FilesHolding(sample.Path(), TestCredentials().password));
    for (const std::string& line : shown.AllLines)
        EXPECT_EQ(line.find(TestCredentials().password), std::string::npos) << line;

    // Every step's lines stay, each step after the first behind a separator naming it.
    for (const char* step : {"2. Сравни", "3. Изпълни", "4. Провери", "5. Списъци"})
        EXPECT_EQ(std::count(shown.AllLines.begin(), shown.AllLines.end(), StepSeparator(step)), 1) << step;
    EXPECT_EQ(shown.AllLines.back(), "Таблици, приведени към Source.fdb: 4 от 4");
    // The run's log file, named by step 1's stamp, holds every line every step showed.
    std::string stamp;
    for (const std::string& name : sample.BackupFiles())
        if (name.ends_with(".fdb")) stamp = name.substr(std::string("Velmora_").size(), 13);
    EXPECT_EQ(workflow.RunLogFileName(), "Backup/run_" + stamp + ".log");
    EXPECT_EQ(FileLines(sample.Path() / workflow.RunLogFileName()), shown.AllLines);
}

// A check whose own comparison failed is an error, and the comparison's error stays in the log;
// a check that finds the databases still different names the script it saved.
TEST(UpdateWorkflowTest, CheckErrorsSayWhy) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    EXPECT_FALSE(run.Workflow.Check());  // nothing executed: the structure still differs
    ASSERT_GE(run.Shown.Log.size(), 2u) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_EQ(run.Shown.Log[run.Shown.Log.size() - 2], "< Check error. >");
    std::smatch saved;
    ASSERT_TRUE(std::regex_match(run.Shown.Log.back(), saved,
                                 std::regex(R"re(Velmora.fdb се различава от Source.fdb: скриптът на проверката "(Backup/update_\d{6}_\d{6}\.sql)", команди: (\d+))re")))
        << run.Shown.Log.back();
    EXPECT_TRUE(std::filesystem::exists(run.Sample.Path() / saved[1].str()));
    EXPECT_GT(std::stoi(saved[2].str()), 0);
    EXPECT_EQ(run.Workflow.FailureReason(), run.Shown.Log.back());

    const std::string shut = "gfix -shut full -force 0 '" + run.Sample.SourceConnectionString() + "'";
    ASSERT_EQ(std::system(shut.c_str()), 0);
    EXPECT_FALSE(run.Workflow.Check());
    ASSERT_GE(run.Shown.Log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run.Shown.Log.end() - 3, run.Shown.Log.end()),
              (std::vector<std::string>{"< Compare error. >", "< Check error. >",
                                        "Не е известно дали Velmora.fdb съответства на Source.fdb: сравнението не завърши"}));
    EXPECT_TRUE(run.Workflow.Controls().btnDataCompare);
}

// A reference row that the customer's data still references cannot be deleted: that table is left
// as it was (its other changes undone), the other tables are brought to the master, and the step
// names the failed statement.
TEST(UpdateWorkflowTest, ListsLeaveATableWhoseStatementFailedAsItWas) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    {
        AttachedStatement db(run.Sample.TargetConnectionString());
        db.Exec("CREATE TABLE PAYMENTS (ID INTEGER NOT NULL PRIMARY KEY, "
                "STATUS_ID INTEGER REFERENCES INCOMING_PAYMENTS_STATUSES (ID))");
        db.Exec("INSERT INTO PAYMENTS (ID, STATUS_ID) VALUES (1, 9)");
    }
    const std::vector<std::string> before = TableRows(run.Sample.TargetConnectionString(), "INCOMING_PAYMENTS_STATUSES");
    ASSERT_NE(before, TableRows(run.Sample.SourceConnectionString(), "INCOMING_PAYMENTS_STATUSES"));

    run.Workflow.Lists();
    EXPECT_TRUE(run.Workflow.StatementsFailed());
    EXPECT_EQ(TableRows(run.Sample.TargetConnectionString(), "INCOMING_PAYMENTS_STATUSES"), before);
    for (const char* table : {"BANKTYPESTATEMENTSTATUSES", "OUTGOING_PAYMENTS_STATUSES"})
        EXPECT_EQ(TableRows(run.Sample.TargetConnectionString(), table, "*"),
                  TableRows(run.Sample.SourceConnectionString(), table, "*"))
            << table;
    EXPECT_TRUE(run.Shown.Logged("Таблица INCOMING_PAYMENTS_STATUSES: оставена без промяна (неуспешни команди: 1)"))
        << ::testing::PrintToString(run.Shown.Log);
    EXPECT_TRUE(run.Shown.Logged("Таблица BANKTYPESTATEMENTSTATUSES: данните са приведени към Source.fdb"));
    const auto summary = std::find(run.Shown.Log.begin(), run.Shown.Log.end(), "Неуспешни команди: 1");
    ASSERT_NE(summary, run.Shown.Log.end()) << ::testing::PrintToString(run.Shown.Log);
    ASSERT_NE(summary + 1, run.Shown.Log.end());
    EXPECT_NE((summary + 1)->find("DELETE FROM INCOMING_PAYMENTS_STATUSES"), std::string::npos) << *(summary + 1);
    EXPECT_NE(run.Workflow.FailureReason().find("INCOMING_PAYMENTS_STATUSES"), std::string::npos);
    EXPECT_FALSE(run.Workflow.Controls().btnDataCompare);
}

// A reference table the data comparer could compare only in part (a master row that no statement
// can carry) is left as it was, though its other rows differ; the step names it and brings the
// other tables.
TEST(UpdateWorkflowTest, ListsLeaveATableComparedOnlyInPartAsItWas) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    const std::string master = run.Sample.SourceConnectionString(), target = run.Sample.TargetConnectionString();
    {
        AttachedStatement db(master);
        db.Exec("INSERT INTO INCOMING_PAYMENTS_STATUSES (ID, NAME) VALUES (4, 'Спрян' || ASCII_CHAR(0))");
    }
    const std::vector<std::string> before = TableRows(target, "INCOMING_PAYMENTS_STATUSES");

    EXPECT_TRUE(run.Workflow.Lists());
    EXPECT_TRUE(run.Workflow.StatementsFailed());
    EXPECT_EQ(TableRows(target, "INCOMING_PAYMENTS_STATUSES"), before) << "its other rows differ, none changed";
    for (const char* table : {"BANKTYPESTATEMENTSTATUSES", "OUTGOING_PAYMENTS_STATUSES", "TYPEOFTRANSACTION"})
        EXPECT_EQ(TableRows(target, table), TableRows(master, table)) << table;
    const std::string line = "Таблица INCOMING_PAYMENTS_STATUSES: данните не са сравнени, оставена без промяна";
    EXPECT_TRUE(run.Shown.Logged(line)) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_EQ(run.Shown.Log.back(),
              "Таблици, приведени към Source.fdb: 3 от 4; оставени без промяна: INCOMING_PAYMENTS_STATUSES");
    EXPECT_EQ(run.Workflow.FailureReason(), line);
    EXPECT_TRUE(std::any_of(run.Messages.begin(), run.Messages.end(), [](const std::string& aMessage) {
        return aMessage.find("INCOMING_PAYMENTS_STATUSES: the row ID = 4 is not inserted") != std::string::npos;
    })) << ::testing::PrintToString(run.Messages);
}

TEST(UpdateWorkflowTest, ExecuteReportsThroughTheExecutorsLog) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    EXPECT_TRUE(run.Workflow.Execute());
    EXPECT_EQ(run.Shown.Log,
              (std::vector<std::string>{"Update script is empty.", "Изпълнени команди: 0 от 0, неуспешни: 0"}));
    EXPECT_TRUE(run.Workflow.Controls().CheckBtn);
    EXPECT_FALSE(run.Workflow.Controls().UpdateBtn);
}

TEST(UpdateWorkflowTest, ControlViewCheckCountsTheRowsOrShowsNothing) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    run.Workflow.ControlViewCheck();  // no such view: nothing shown
    EXPECT_TRUE(run.Messages.empty());
    EXPECT_FALSE(run.Workflow.DM().IBD.Connected());

    {
        AttachedStatement db(run.Sample.TargetConnectionString());
        db.Exec("CREATE VIEW KLI2REG_CHECK AS SELECT ID FROM CUSTOMERS WHERE ID < 3");
    }
    run.Workflow.ControlViewCheck();
    EXPECT_EQ(run.Messages, std::vector<std::string>{"KLI2REG_CHECK\rБрой некоректни записи: 2"});
    EXPECT_FALSE(run.Workflow.DM().IBD.Connected());
}

TEST(UpdateWorkflowTest, CompareFailsWhenADatabaseCannotBeRead) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    // The master goes away between the steps: shut down, every attachment to it ended.
    const std::string shut = "gfix -shut full -force 0 '" + run.Sample.SourceConnectionString() + "'";
    ASSERT_EQ(std::system(shut.c_str()), 0);

    EXPECT_FALSE(run.Workflow.Compare());
    EXPECT_FALSE(run.Shown.Logged("< Compare finished. >")) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_EQ(run.Shown.Log.back(), "< Compare error. >");
    EXPECT_TRUE(run.Workflow.Controls().CompareBtn);
    EXPECT_FALSE(run.Workflow.Controls().UpdateBtn);
    for (const std::string& name : run.Sample.BackupFiles())
        EXPECT_EQ(name.find("update_"), std::string::npos) << name;
}

TEST(UpdateWorkflowTest, ListsSynchroniseTheReferenceTablesAndShowTheDataComparersMessages) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    // Without the structure update the target's TYPEOFTRANSACTION lacks the master's CODE column:
    // the data comparer warns about it and compares the columns both sides have.
    run.Workflow.Lists();
    for (const std::string& table : ListTables)
        EXPECT_EQ(TableRows(run.Sample.TargetConnectionString(), table),
                  TableRows(run.Sample.SourceConnectionString(), table))
            << table;
    ASSERT_EQ(run.Messages.size(), 1u) << ::testing::PrintToString(run.Messages);
    EXPECT_NE(run.Messages[0].find("CODE"), std::string::npos) << run.Messages[0];
    EXPECT_TRUE(std::filesystem::exists(run.Sample.Path() / "Result.SQL"));
    EXPECT_TRUE(FilesHolding(run.Sample.Path(), TestCredentials().password).empty());
    EXPECT_FALSE(run.Workflow.Controls().btnDataCompare);
}

// A workstation that attaches after step 1 stops steps 3 and 5 before they change anything; the
// refusal names its user, and the step can be started again once the session has gone.
TEST(UpdateWorkflowTest, StepsThreeAndFiveRefuseASessionAttachedAfterStepOne) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    ASSERT_TRUE(run.Workflow.Compare()) << ::testing::PrintToString(run.Shown.Log);
    const std::string target = run.Sample.TargetConnectionString();
    const std::string refusal = "Има активни клиентски сесии към Velmora: " + OtherSessionUser();
    const std::string before = WitnessOf(target);
    {
        auto other = NewAttachment(target);
        other->Open();
        EXPECT_FALSE(run.Workflow.Execute());
        EXPECT_EQ(run.Shown.Log, std::vector<std::string>{refusal});
        EXPECT_EQ(run.Workflow.FailureReason(), refusal);
        EXPECT_TRUE(run.Workflow.Controls().UpdateBtn);
        EXPECT_FALSE(run.Workflow.Controls().CheckBtn);
    }
    EXPECT_EQ(WitnessOf(target), before) << "nothing of the script ran";
    ASSERT_TRUE(run.Workflow.Execute()) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_FALSE(run.Workflow.StatementsFailed()) << ::testing::PrintToString(run.Shown.Log);
    ASSERT_TRUE(run.Workflow.Check()) << ::testing::PrintToString(run.Shown.Log);

    std::vector<std::vector<std::string>> rows;
    for (const std::string& table : ListTables) rows.push_back(TableRows(target, table, "*"));
    {
        auto first = NewAttachment(target), second = NewAttachment(target);
        first->Open();
        second->Open();
        EXPECT_FALSE(run.Workflow.Lists());
        EXPECT_EQ(run.Shown.Log, std::vector<std::string>{refusal + " (2)"});
        EXPECT_TRUE(run.Workflow.Controls().btnDataCompare);
    }
    for (std::size_t i = 0; i < ListTables.size(); ++i)
        EXPECT_EQ(TableRows(target, ListTables[i], "*"), rows[i]) << ListTables[i];
    EXPECT_TRUE(run.Workflow.Lists());
    EXPECT_FALSE(run.Workflow.StatementsFailed()) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_EQ(TableRows(target, ListTables[0], "*"), TableRows(run.Sample.SourceConnectionString(), ListTables[0], "*"));
}

// An attachment that fails says what to fix: which database, which user, and where the user name
// and the password were taken from. A settings file with a password that others can read is
// warned about before anything is attached.
TEST(UpdateWorkflowTest, AFailedAttachmentNamesTheDatabaseTheUserAndWhereTheCredentialsCameFrom) {
    struct Case {
        const char* what;
        std::filesystem::perms mode;    // of the settings file holding the password
        bool rightPassword;             // else one the server refuses
        const char* failingDatabase;    // master or target
    } const cases[] = {
        {"wrong password, file readable by others", std::filesystem::perms(0644), false, "master"},
        {"wrong password, file of its owner only", std::filesystem::perms(0600), false, "master"},
        {"target missing", std::filesystem::perms(0600), true, "target"},
    };
    for (const Case& c : cases) {
        SampleDirectory sample;
        const std::string conf = (sample.Path() / "velmora-update.conf").string();
        std::ofstream(conf) << "password=" << (c.rightPassword ? TestCredentials().password : "not-the-password") << "\n";
        std::filesystem::permissions(conf, c.mode);
        if (c.rightPassword) std::filesystem::remove(sample.Path() / "Velmora.fdb");
        const TSettingsSources sources{TestCredentials().user, std::nullopt, {conf}, (sample.Path() / "none").string()};
        RecordingHost shown;
        TUpdateWorkflow workflow(ReadConnectionSettings(sources), shown.Host());
        EXPECT_FALSE(workflow.Load()) << c.what;

        std::vector<std::string> expected;
        if (c.mode == std::filesystem::perms(0644))
            expected.push_back("Файлът с настройки \"" + conf +
                               "\" съдържа парола и може да се чете от други потребители (chmod 600 \"" + conf + "\")");
        const bool master = std::string(c.failingDatabase) == "master";
        if (!master) expected.push_back("<Source> " + sample.SourceConnectionString());
        const std::string failure =
            "Неуспешно свързване с " + std::string(c.failingDatabase) + " \"" +
            (master ? sample.SourceConnectionString() : sample.TargetConnectionString()) + "\" като потребител " +
            TestCredentials().user + " (потребител от променливата ISC_USER, парола от файла с настройки \"" + conf + "\"): ";
        ASSERT_EQ(shown.Log.size(), expected.size() + 1) << c.what << ::testing::PrintToString(shown.Log);
        EXPECT_EQ(std::vector<std::string>(shown.Log.begin(), shown.Log.end() - 1), expected) << c.what;
        EXPECT_EQ(shown.Log.back().substr(0, failure.size()), failure) << c.what;
        EXPECT_GT(shown.Log.back().size(), failure.size()) << c.what << ": the client's own reason follows";
        EXPECT_EQ(shown.Log.back().find(TestCredentials().password), std::string::npos);
        EXPECT_TRUE(workflow.Controls().ConnectBtn) << c.what;
    }
}

// A release that narrows a column (a conversion the script refuses: only a warning) and makes a
// stored column computed (its values dropped): step 2 shows the warning and names the drop with
// its rows; without a host that confirms it, step 3 runs nothing and can be started again.
TEST(UpdateWorkflowTest, StepTwoListsTheWarningsAndTheRowsAtStakeAndStepThreeRunsNothingUnconfirmed) {
    LoadedSample run;
    ASSERT_TRUE(run.Loaded);
    {
        AttachedStatement master(run.Sample.SourceConnectionString());
        master.Exec("ALTER TABLE CUSTOMERS DROP CITY");
        master.Exec("ALTER TABLE CUSTOMERS ADD CITY VARCHAR(20)");
        master.Exec("ALTER TABLE CUSTOMERS ALTER CITY POSITION 3");
        master.Exec("ALTER TABLE INVOICES DROP ISSUED");
        master.Exec("ALTER TABLE INVOICES ADD ISSUED COMPUTED BY (CURRENT_DATE)");
    }
    ASSERT_TRUE(run.Workflow.Compare()) << ::testing::PrintToString(run.Shown.Log);
    EXPECT_TRUE(run.Shown.Logged("Предупреждение: DataType conversion: VARCHAR(60) -> VARCHAR(20) /CUSTOMERS(CITY)/"))
        << ::testing::PrintToString(run.Shown.Log);
    ASSERT_EQ(run.Workflow.DataAtStake().size(), 1u) << ::testing::PrintToString(run.Shown.Log);
    const std::string atStake = run.Workflow.DataAtStake()[0];
    EXPECT_EQ(atStake, "ALTER TABLE INVOICES DROP ISSUED: column dropped while its table holds rows (INVOICES: 3 rows)");
    EXPECT_TRUE(run.Shown.Logged("Загуба на данни: " + atStake));
    // The summary counts what the lines above it list.
    const auto warnings = std::count_if(run.Shown.Log.begin(), run.Shown.Log.end(),
                                        [](const std::string& aLine) { return aLine.starts_with("Предупреждение: "); });
    EXPECT_TRUE(run.Shown.Log.back().ends_with(", със загуба на данни: 1, предупреждения: " + std::to_string(warnings)))
        << run.Shown.Log.back();

    const std::string target = run.Sample.TargetConnectionString();
    const std::string before = WitnessOf(target);
    EXPECT_FALSE(run.Workflow.Execute());
    EXPECT_TRUE(run.Workflow.DataLossRefused());
    EXPECT_EQ(run.Shown.Log, std::vector<std::string>{"Скриптът не е изпълнен: загубата на данни не е потвърдена"});
    EXPECT_EQ(run.Workflow.FailureReason(), "Скриптът ще загуби съхранени данни:\n" + atStake);
    EXPECT_EQ(WitnessOf(target), before);
    EXPECT_TRUE(run.Workflow.Controls().UpdateBtn);
    EXPECT_FALSE(run.Workflow.Controls().CheckBtn);
}

