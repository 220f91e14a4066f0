// The console runner: arguments, stopping at a failed step, a whole run as a program.
#include "AppTestSupport.h"
#include "IBTestAttachment.h"

#include "ConsoleRunner.h"
#include "UpdateWorkflow.h"

#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace velmora;
using namespace velmora::test;

TEST(ConsoleRunnerTest, HelpAndUnknownArguments) {
    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({"--help"}, {out, err}), 0);
    EXPECT_NE(out.str().find("--server HOST"), std::string::npos);
    std::ostringstream version;
    EXPECT_EQ(RunConsole({"--version"}, {version, err}), 0);
    EXPECT_EQ(version.str().rfind("velmora-update-console ", 0), 0u) << version.str();
    EXPECT_EQ(RunConsole({"--servr", "x"}, {out, err}), 2);
    EXPECT_NE(err.str().find("unexpected argument \"--servr\""), std::string::npos);
    EXPECT_EQ(RunConsole({"--server"}, {out, err}), 2);
}

TEST(ConsoleRunnerTest, StopsWithStatusOneWhenLoadIsRefused) {
    SampleDirectory sample;
    auto other = NewAttachment(sample.TargetConnectionString());
    other->Open();
    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({"--server", "127.0.0.1"}, {out, err}), 1);
    EXPECT_EQ(out.str(), "<Source> " + sample.SourceConnectionString() + "\n<Target> " +
                             sample.TargetConnectionString() + "\nИма активни клиентски сесии към Velmora: " +
                             qor::qorUpperCase(TestCredentials().user) + "\n");
    EXPECT_NE(err.str().find("step 1 failed"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sample.Path() / "Backup"));
}

TEST(ConsoleRunnerTest, TheServerArgumentFormsTheConnectionStrings) {
    SampleDirectory sample;
    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({"--server", "host:/etc/passwd"}, {out, err}), 1);
    EXPECT_EQ(out.str(), "Невалидно име на сървър: \"host:/etc/passwd\"\n");
    out.str("");
    auto other = NewAttachment(sample.TargetConnectionString());  // stops the run after the attachments
    other->Open();
    EXPECT_EQ(RunConsole({"--server", "localhost"}, {out, err}), 1);
    EXPECT_EQ(out.str().rfind("<Source> localhost:" + (sample.Path() / "Update" / "Source.fdb").string() + "\n", 0), 0u)
        << out.str();
}

namespace {

struct ProgramRun {
    int Status = -1;
    std::string Out, Err;
};

// The console program run in the sample directory (its working directory), no terminal attached.
ProgramRun RunProgram(const SampleDirectory& aSample) {
    const std::string command = std::string("'") + VELMORA_CONSOLE_PROGRAM + "' >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    auto read = [&](const char* aName) {
        std::ifstream in(aSample.Path() / aName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out.txt"), read("err.txt")};
}

// The run passed every step and the target is the master's, by Firebird's own extractor, with the
// reference rows of the master.
void ExpectWholeRun(const SampleDirectory& aSample, const ProgramRun& aRun) {
    EXPECT_EQ(aRun.Status, 0) << aRun.Out << aRun.Err;
    for (const char* line : {"< Database backup. >", "< Compare finished. >", "< Script executed succesfully! >",
                             "< Check finished. >"})
        EXPECT_NE(aRun.Out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << aRun.Out;
    EXPECT_EQ(aRun.Err, "");  // no terminal: no progress bar
    EXPECT_EQ(WitnessOf(aSample.TargetConnectionString()), WitnessOf(aSample.SourceConnectionString()))
        << "the check line holds only when Firebird's own extractor agrees";
    for (const std::string& table : ListTables)
        EXPECT_EQ(TableRows(aSample.TargetConnectionString(), table, "*"),
                  TableRows(aSample.SourceConnectionString(), table, "*"))
            << table;
    EXPECT_TRUE(FilesHolding(aSample.Path(), TestCredentials().password).empty());
    // The run's log file in Backup holds what standard output showed.
    const std::vector<std::string> logs = FilesHolding(aSample.Path() / "Backup", "< Check finished. >");
    ASSERT_EQ(logs.size(), 1u) << ::testing::PrintToString(logs);
    EXPECT_EQ(std::filesystem::path(logs[0]).extension(), ".log");
    std::ifstream in(aSample.Path() / "Backup" / std::filesystem::path(logs[0]).filename());
    std::stringstream logged;
    logged << in.rdbuf();
    std::string text = logged.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text, aRun.Out);
}

}  // namespace

TEST(ConsoleRunnerTest, WholeRunAsAProgram) {
    SampleDirectory sample;
    ExpectWholeRun(sample, RunProgram(sample));
}

// Releases that differ in procedures (body, parameters, added, dropped), triggers (body, event,
// position, added), exceptions, roles and grants (added, revoked, with and without option).
TEST(ConsoleRunnerTest, WholeRunOverReleasesWithProceduresTriggersAndGrants) {
    SampleDirectory sample;
    const std::pair<std::string, const char*> layers[] = {{sample.TargetConnectionString(), "sample_code_old.sql"},
                                                          {sample.SourceConnectionString(), "sample_code_new.sql"}};
    for (const auto& [database, script] : layers) {
        const std::string load = "isql-fb -q -b -ch UTF8 -i '" VELMORA_SOURCE_DIR "/tests/fixtures/" +
                                 std::string(script) + "' '" + database + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(load.c_str()), 0) << script;
    }
    const std::string before = WitnessOf(sample.TargetConnectionString());
    for (const char* part : {"P_OLD_REPORT", "ON INVOICES TO ROLE R_CASHIER WITH GRANT OPTION"})
        EXPECT_NE(before.find(part), std::string::npos) << part;
    const ProgramRun run = RunProgram(sample);
    ExpectWholeRun(sample, run);
    const std::string after = WitnessOf(sample.TargetConnectionString());
    for (const char* part : {"TR_PAYMENT_TERMS_BI", "P_TERM_DAYS", "R_MANAGER", "'customer not found'"})
        EXPECT_NE(after.find(part), std::string::npos) << part;
}

// A statement of step 3 that the server refuses (a unique key over rows that are not unique):
// the run stops with status 1 naming step 3, and standard error says which statement failed.
TEST(ConsoleRunnerTest, AFailedStatementOfStepThreeFailsTheRun) {
    SampleDirectory sample;
    {
        AttachedStatement master(sample.SourceConnectionString());
        master.Exec("ALTER TABLE CUSTOMERS ADD CONSTRAINT UQ_CUSTOMERS_NAME UNIQUE (NAME)");
    }
    {
        AttachedStatement target(sample.TargetConnectionString());
        target.Exec("INSERT INTO CUSTOMERS (ID, NAME, CITY) VALUES (4, 'Орион ООД', 'Русе')");
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({}, {out, err}), 1) << out.str() << err.str();
    EXPECT_NE(err.str().find("step 3 failed\nНеуспешни команди: 1\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("UQ_CUSTOMERS_NAME"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("Неуспешни команди: 1\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("< Check"), std::string::npos) << "the run stops at step 3";
}

// A reference table that cannot be compared fails the run (status 1) after the other tables
// were synchronised; the data comparer's errors go to standard error.
TEST(ConsoleRunnerTest, DataComparerErrorsGoToStandardErrorAndFailTheRun) {
    SampleDirectory sample;
    for (const std::string& database : {sample.TargetConnectionString(), sample.SourceConnectionString()}) {
        AttachedStatement db(database);
        db.Exec("DROP TABLE BANKTYPESTATEMENTSTATUSES");
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({}, {out, err}), 1) << out.str() << err.str();
    EXPECT_NE(err.str().find("step 5 failed\nТаблица BANKTYPESTATEMENTSTATUSES: данните не са сравнени"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(TableRows(sample.TargetConnectionString(), "TYPEOFTRANSACTION", "*"),
              TableRows(sample.SourceConnectionString(), "TYPEOFTRANSACTION", "*"));
    EXPECT_NE(err.str().find("Error: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("BANKTYPESTATEMENTSTATUSES"), std::string::npos) << err.str();
    // In the log the table is reported once, the data comparer's error under its line.
    const std::string log = out.str();
    const std::size_t line = log.find("Таблица BANKTYPESTATEMENTSTATUSES: данните не са сравнени, оставена без промяна\n  Error: ");
    EXPECT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.find("Таблица BANKTYPESTATEMENTSTATUSES", line + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Error: ", log.find("Error: ") + 1), std::string::npos) << log;
}

// A folder with a Cyrillic name, as the tool's users have them: the program takes its locale from
// the environment, so the client library reaches the databases there.
TEST(ConsoleRunnerTest, WholeRunInAFolderWithACyrillicName) {
    const char* previous = std::getenv("LANG");
    const std::string saved = previous ? previous : "";
    ::setenv("LANG", "C.UTF-8", 1);
    {
        SampleDirectory sample("Велмора-обновяване");
        const std::string command = std::string("'") + VELMORA_CONSOLE_PROGRAM + "' >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        std::ifstream in(sample.Path() / "out.txt");
        std::stringstream out;
        out << in.rdbuf();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << out.str();
        EXPECT_NE(out.str().find("< Check finished. >\n"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("transliterate"), std::string::npos) << out.str();
        EXPECT_EQ(WitnessOf(sample.TargetConnectionString()), WitnessOf(sample.SourceConnectionString()));
    }
    if (previous)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
}

// A release that drops a column and a table holding the customer's rows: the console runner
// refuses the script with status 3, the statements and their rows on standard error, and changes
// nothing; with --allow-data-loss it runs to the end.
TEST(ConsoleRunnerTest, AScriptThatLosesDataIsRefusedWithStatusThreeUnlessAllowed) {
    SampleDirectory sample;
    LoseCustomerDataInTheRelease(sample);
    const std::string target = sample.TargetConnectionString();
    const std::string before = WitnessOf(target);
    const auto customers = TableRows(target, "CUSTOMERS", "ID, NAME, CITY");
    const auto notes = TableRows(target, "NOTES", "ID, TEXT");

    std::ostringstream out, err;
    EXPECT_EQ(RunConsole({}, {out, err}), 3) << out.str() << err.str();
    std::string expected = "velmora-update-console: step 3 refused: the update script would lose stored data "
                           "(--allow-data-loss runs it)\nСкриптът ще загуби съхранени данни:\n";
    for (const std::string& line : CustomerDataAtStake()) expected += line.substr(line.find(": ") + 2) + "\n";
    EXPECT_TRUE(err.str().ends_with(expected)) << err.str();
    EXPECT_EQ(WitnessOf(target), before);
    EXPECT_EQ(TableRows(target, "CUSTOMERS", "ID, NAME, CITY"), customers);
    EXPECT_EQ(TableRows(target, "NOTES", "ID, TEXT"), notes);
    for (const std::string& line : CustomerDataAtStake()) EXPECT_NE(out.str().find(line + "\n"), std::string::npos) << line;
    EXPECT_EQ(out.str().find("< Exec SQL >"), std::string::npos) << out.str();

    std::ostringstream out2, err2;
    EXPECT_EQ(RunConsole({"--allow-data-loss"}, {out2, err2}), 0) << out2.str() << err2.str();
    EXPECT_NE(out2.str().find("Загубата на данни е потвърдена (2 команди)\n"), std::string::npos) << out2.str();
    EXPECT_EQ(WitnessOf(target), WitnessOf(sample.SourceConnectionString()));
}


// Application directories named on the command line are updated one after the other, each with
// its own backups, saved script and log; one that cannot be entered stops no other, and the
// summary and the exit status say which.
TEST(ConsoleRunnerTest, SeveralApplicationDirectoriesInTurn) {
    SampleDirectory first("many-first");
    SampleDirectory second("many-second");
    const std::filesystem::path missing = first.Path().parent_path() / "no-such-application";
    std::ostringstream out, err;
    const int status = RunConsole({"--server", "127.0.0.1", first.Path().string(), missing.string(), second.Path().string()},
                                  {out, err});
    EXPECT_EQ(status, 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("velmora-update-console: " + first.Path().string() + ": updated: all five steps ran\n" +
                             "velmora-update-console: " + missing.string() + ": cannot be entered: "),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("velmora-update-console: " + second.Path().string() + ": updated: all five steps ran\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(std::filesystem::current_path(), second.Path()) << "the working directory is given back";
    for (const SampleDirectory* sample : {&first, &second}) {
        SCOPED_TRACE(sample->Path().string());
        EXPECT_EQ(WitnessOf(sample->TargetConnectionString()), WitnessOf(sample->SourceConnectionString()));
        const std::vector<std::string> files = sample->BackupFiles();
        const auto count = [&files](const std::string& aPrefix, const std::string& aExtension) {
            return std::count_if(files.begin(), files.end(), [&](const std::string& f) {
                return f.rfind(aPrefix, 0) == 0 && std::filesystem::path(f).extension() == aExtension;
            });
        };
        // Its own database backup and log; the scripts of steps 2 and 4.
        EXPECT_EQ(count("Velmora_", ".fdb"), 1) << ::testing::PrintToString(files);
        EXPECT_EQ(count("run_", ".log"), 1) << ::testing::PrintToString(files);
        EXPECT_GE(count("update_", ".sql"), 1) << ::testing::PrintToString(files);
        // Each directory's log holds its own run only.
        const std::vector<std::string> logs = FilesHolding(sample->Path() / "Backup", "< Check finished. >");
        ASSERT_EQ(logs.size(), 1u);
        const std::string log = FileContent(sample->Path() / "Backup" / std::filesystem::path(logs[0]).filename());
        EXPECT_EQ(log.find("< Check finished. >"), log.rfind("< Check finished. >"));
        EXPECT_NE(log.find(sample->TargetConnectionString()), std::string::npos);
    }
}
