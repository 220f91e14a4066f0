// dbcompare for administrators and CI jobs on the real server: the data-loss gate, the plan and
// its JSON schema, the name patterns and kinds, and reference rows brought along as the update
// tool's data step brings them.
#include "AdminSteps.h"
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"
#include "IBTestAttachment.h"
#include "IsqlExtract.h"

#include "qorStatement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

using velmora::test::AttachedStatement;
using velmora::test::IsqlExtract;
using velmora::test::ScratchDatabase;
using velmora::test::WitnessOf;
using namespace dbcompare;
using qor::CatalogueName;
using namespace dbcompare::testkit;
using Lines = std::vector<std::string>;

namespace {

std::string Dbs(const ScratchDatabase& aMaster, const ScratchDatabase& aTarget) {
    return aMaster.ConnectionString() + " " + aTarget.ConnectionString();
}

}  // namespace

// A column dropped from a table with rows stops --execute before anything runs; the same drop on
// an empty table, and any drop with --allow-data-loss, runs.
TEST(DbCompareDataLossGate, RefusesAColumnDropThatLosesRows) {
    struct Case {
        const char* Name;
        int Rows;
        const char* Options;
        int Exit;
    } const cases[] = {
        {"rows at stake", 2, "--execute", 3},
        {"allowed", 2, "--execute --allow-data-loss", 0},
        {"empty table", 0, "--execute", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDatabase master, target;
        master.Execute("create table T (ID integer not null primary key, A integer)");
        master.Execute("create table E (ID integer)");
        target.Execute("create table T (ID integer not null primary key, A integer, B varchar(10))");
        target.Execute("create table E (ID integer, X integer)");
        for (int i = 1; i <= c.Rows; ++i)
            target.Execute("insert into T values (" + std::to_string(i) + ", " + std::to_string(i * 10) + ", 'b" +
                           std::to_string(i) + "')");
        const std::string metadataBefore = IsqlExtract(target);
        const Lines rowsBefore = Rows(target.ConnectionString(), "select * from T order by ID");

        const ToolResult dry = RunTool(Dbs(master, target));
        EXPECT_EQ(dry.Exit, 0) << dry.Err;
        const bool atStake = c.Rows > 0;
        EXPECT_EQ(Count(dry.Err, "warning: data loss: "), atStake ? 1u : 0u) << dry.Err;
        if (atStake) {
            EXPECT_NE(dry.Err.find("warning: data loss: ALTER TABLE T DROP B: column dropped while its table holds rows "
                                   "(T: 2 rows)"),
                      std::string::npos)
                << dry.Err;
        }
        EXPECT_EQ(dry.Err.find("DROP X"), std::string::npos) << "the empty table's column is no loss\n" << dry.Err;

        const ToolResult run = RunTool(std::string(c.Options) + " --check " + Dbs(master, target));
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        if (c.Exit == 3) {
            EXPECT_NE(run.Err.find("nothing executed: 1 statement(s) would lose stored data"), std::string::npos) << run.Err;
            EXPECT_EQ(IsqlExtract(target), metadataBefore);
            EXPECT_EQ(Rows(target.ConnectionString(), "select * from T order by ID"), rowsBefore);
        } else {
            EXPECT_EQ(ErrorLines(run.Err), Lines{}) << run.Err;
            EXPECT_EQ(RunTool("--check " + Dbs(master, target)).Exit, 0);
        }
    }
}

// A saved script runs as saved behind the same gate: its drop of a column with rows is refused
// (rows may have come since it was written) unless allowed.
TEST(DbCompareDataLossGate, SavedScriptRunsBehindTheGate) {
    ScratchDatabase target;
    target.Execute("create table T (ID integer, B integer)");
    target.Execute("insert into T values (1, 2)");
    const std::string script = velmora::test::UniqueScratchPath("saved") + ".sql";
    std::ofstream(script) << "ALTER TABLE T DROP B;\r\nCOMMIT WORK;\r\n";
    const std::string before = IsqlExtract(target);
    const ToolResult refused = RunTool("--run-script " + script + " " + target.ConnectionString());
    EXPECT_EQ(refused.Exit, 3) << refused.Err;
    EXPECT_NE(refused.Err.find("warning: data loss: ALTER TABLE T DROP B: column dropped while its table holds rows (T: 1 row)"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(IsqlExtract(target), before);
    const ToolResult allowed = RunTool("--allow-data-loss --run-script " + script + " " + target.ConnectionString());
    EXPECT_EQ(allowed.Exit, 0) << allowed.Err;
    EXPECT_EQ(Rows(target.ConnectionString(), "select * from T"), Lines{"1"});
    std::filesystem::remove(script);
}

// A table dropped or re-created while it holds rows is named with its rows; an empty table the
// master does not have is not.
TEST(DbCompareDataLossGate, NamesDroppedTablesWithTheirRows) {
    ScratchDatabase master, target;
    master.Execute("create table KEEP (ID integer)");
    // A computed column stores nothing: its drop loses no data.
    target.Execute("create table KEEP (ID integer, NEXT_ID computed by (ID + 1))");
    target.Execute("insert into KEEP (ID) values (1)");
    target.Execute("create table OLD_FULL (ID integer)");
    target.Execute("create table OLD_EMPTY (ID integer)");
    target.Execute("insert into OLD_FULL values (1)");
    // A table that becomes a temporary one is re-created: its rows are lost as well.
    master.Execute("create global temporary table RECREATED (ID integer) on commit preserve rows");
    target.Execute("create table RECREATED (ID integer)");
    target.Execute("insert into RECREATED values (1)");
    target.Execute("insert into RECREATED values (2)");
    const ToolResult r = RunTool("--execute " + Dbs(master, target));
    EXPECT_EQ(r.Exit, 3) << r.Err;
    EXPECT_NE(r.Err.find("DROP TABLE RECREATED: table re-created, its rows are not kept (RECREATED: 2 rows)"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Count(r.Err, "(RECREATED: 2 rows)"), 1u) << "named once, though also warned about\n" << r.Err;
    EXPECT_NE(r.Err.find("DROP TABLE OLD_FULL: table dropped while it holds rows (OLD_FULL: 1 row)"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("OLD_EMPTY:"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("DROP NEXT_ID"), std::string::npos) << r.Err;
    EXPECT_EQ(Count(r.Err, "warning: data loss: "), 2u) << r.Err;
    EXPECT_EQ(Rows(target.ConnectionString(), "select count(*) from OLD_FULL"), Lines{"1"});
}

// A type change the server makes in place keeps every value and passes the gate; a stored column
// that becomes computed loses its values.
TEST(DbCompareDataLossGate, TypeChangesThatKeepEveryValuePass) {
    ScratchDatabase master, target;
    master.ExecuteAll(
        "create domain D_NAME varchar(10);\n"
        "create table T (ID integer not null primary key, A varchar(30), B bigint, N varchar(10), C computed by (ID * 2));\n");
    target.ExecuteAll(
        "create domain D_NAME varchar(10);\n"
        "create table T (ID integer not null primary key, A varchar(10), B integer, N D_NAME, C integer);\n"
        "insert into T values (1, 'a', 2, 'n', 3);\n");
    const ToolResult r = RunTool("--execute " + Dbs(master, target));
    EXPECT_EQ(r.Exit, 3) << r.Err;
    EXPECT_NE(r.Err.find("warning: data loss: ALTER TABLE T DROP C: column dropped while its table holds rows (T: 1 row)"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Count(r.Err, "warning: data loss: "), 1u) << "widening and a domain's own type lose nothing\n" << r.Err;
    EXPECT_EQ(Rows(target.ConnectionString(), "select * from T"), Lines{"1|a|2|n|3"});
}

namespace {

// Every statement of the list that changes the database belongs to exactly one plan entry, and
// an entry holds nothing else.
void ExpectOneEntryPerStatement(const qor::TCustomSQLExec& aList, const std::vector<TPlanEntry>& aPlan) {
    std::vector<int> owners(static_cast<std::size_t>(aList.StatementsCount()), 0);
    for (const TPlanEntry& e : aPlan) {
        EXPECT_EQ(e.Statements, static_cast<int>(e.Indices.size())) << e.Name;
        for (int i : e.Indices) {
            if (i < 0 || i >= aList.StatementsCount()) {
                ADD_FAILURE() << e.Name << ": no statement " << i;
                continue;
            }
            ++owners[static_cast<std::size_t>(i)];
            EXPECT_TRUE(qor::qorChangesDatabase(aList.Statement(i)->Typ)) << e.Name << ": " << aList.Statement(i)->TextStr();
        }
    }
    for (int i = 0; i < aList.StatementsCount(); ++i) {
        if (qor::qorChangesDatabase(aList.Statement(i)->Typ)) {
            EXPECT_EQ(owners[static_cast<std::size_t>(i)], 1) << aList.Statement(i)->TextStr();
        }
    }
}

// The plan of a pair, checked against the statement list the script is rendered from (read in
// this process through the same engine wiring the tool uses): each object the list acts on is
// named once, and nothing else; each entry's statement is in the script the tool writes.
std::vector<TPlanEntry> CheckedPlan(const ScratchDatabase& aMaster, const ScratchDatabase& aTarget) {
    auto masterDb = velmora::test::NewAttachment(aMaster.ConnectionString(), "");
    auto targetDb = velmora::test::NewAttachment(aTarget.ConnectionString(), "");
    qor::TEngineComponents engine(*masterDb, *targetDb);
    EXPECT_TRUE(engine.ExtractAndCompareDatabases());
    std::set<std::pair<std::string, std::string>> acted, planned;
    const std::vector<TPlanEntry> plan = ScriptPlan(engine);
    for (const TPlanEntry& e : plan) EXPECT_TRUE(planned.insert({e.Kind, e.Name}).second) << "once: " << e.Name;
    for (int i = 0; i < engine.aIBSQLExec.StatementsCount(); ++i) {
        const qor::TStatement& st = *engine.aIBSQLExec.Statement(i);
        if (!qor::qorChangesDatabase(st.Typ)) continue;
        EXPECT_NE(st.ObjType, qor::dboUnknown) << st.TextStr();
        std::string name = st.ObjType == qor::dboField ? CatalogueName(st.OwnName) + "." + CatalogueName(st.ObjName)
                                                       : CatalogueName(st.ObjName);
        // A constraint the server names itself is planned by its statement.
        if (name.empty()) name = "#" + std::to_string(i + 1) + " " + qor::FirstLine(st);
        acted.insert({planned.count({"column", name}) ? "column" : "", name});
    }
    std::set<std::pair<std::string, std::string>> plannedNames;
    for (const auto& [kind, name] : planned) plannedNames.insert({kind == "column" ? "column" : "", name});
    EXPECT_EQ(plannedNames, acted);
    ExpectOneEntryPerStatement(engine.aIBSQLExec, plan);
    const ToolResult script = RunTool(Dbs(aMaster, aTarget));
    EXPECT_EQ(script.Exit, 0) << script.Err;
    for (const TPlanEntry& e : plan) {
        EXPECT_NE(script.Out.find(e.What), std::string::npos) << e.What;
        EXPECT_NE(e.What.rfind("/*", 0), 0u) << "an entry names SQL, not a comment: " << e.What;
    }
    return plan;
}

}  // namespace

// Plan entries and script statements one to one on every pair of releases the tests load, both
// ways round: the fixture releases (packages among their code), the update tool's sample with
// its code layers; a package body change is an entry of its own.
TEST(DbComparePlan, EveryStatementOfEveryFixturePairBelongsToOneEntry) {
    const std::string sample = std::string(SOURCE_DIR) + "/app/sample/";
    const std::vector<std::string> oldSample = {sample + "old-release.sql", std::string(FIXTURES_DIR) + "/sample_code_old.sql"};
    const std::vector<std::string> newSample = {sample + "new-release.sql", std::string(FIXTURES_DIR) + "/sample_code_new.sql"};
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs;
    for (const FixtureDirection& d : kFixtureDirections)
        pairs.push_back({{std::string(FIXTURES_DIR) + "/" + d.master}, {std::string(FIXTURES_DIR) + "/" + d.target}});
    pairs.push_back({newSample, oldSample});
    pairs.push_back({oldSample, newSample});
    for (const auto& [masterFiles, targetFiles] : pairs) {
        SCOPED_TRACE(targetFiles.front() + " -> " + masterFiles.front());
        ScratchDatabase master("UTF8"), target("UTF8");
        for (const auto& [db, files] : {std::pair{&master, masterFiles}, std::pair{&target, targetFiles}})
            for (const std::string& file : files) {
                std::string output;
                ASSERT_TRUE(velmora::test::RunIsqlScript(*db, file, "", output)) << output;
            }
        const std::vector<TPlanEntry> plan = CheckedPlan(master, target);
        EXPECT_FALSE(plan.empty());
    }
    ScratchDatabase master, target;
    for (const ScratchDatabase* db : {&master, &target})
        db->Execute("create package PK_A as begin function F returns integer; end");
    master.Execute("create package body PK_A as begin function F returns integer as begin return 2; end end");
    target.Execute("create package body PK_A as begin function F returns integer as begin return 1; end end");
    const std::vector<TPlanEntry> plan = CheckedPlan(master, target);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].Name, "PK_A");
    const ToolResult text = RunTool("--plan " + Dbs(master, target));
    EXPECT_EQ(text.Exit, 1) << text.Err;
    EXPECT_NE(text.Out.find("PK_A"), std::string::npos) << text.Out;
}

// A thousand tables that each gain a column: one entry per changed object, no column moved.
TEST(DbComparePlan, AThousandTablesGainingAColumnGiveOneEntryEach) {
    ScratchDatabase master, target;
    const std::string create =
        "execute block as declare i integer = 0; begin while (i < 1000) do begin "
        "execute statement 'create table T_' || i || ' (ID integer not null, A varchar(10), B integer)'; "
        "i = i + 1; end end";
    for (const ScratchDatabase* db : {&master, &target}) db->Execute(create);
    master.Execute(
        "execute block as declare i integer = 0; begin while (i < 1000) do begin "
        "execute statement 'alter table T_' || i || ' add C integer'; i = i + 1; end end");
    const std::vector<TPlanEntry> plan = CheckedPlan(master, target);
    EXPECT_EQ(plan.size(), 1000u);
    for (const TPlanEntry& e : plan) {
        EXPECT_EQ(e.Kind + " " + e.Action, "column create") << e.Name;
        EXPECT_EQ(e.What.find("POSITION"), std::string::npos) << e.What;
    }
    // A column that does move is moved, and only that one.
    ScratchDatabase moved, order;
    moved.Execute("create table M (A integer, B integer, C integer)");
    order.Execute("create table M (B integer, A integer, C integer)");
    const ToolResult script = RunTool(Dbs(order, moved));
    EXPECT_EQ(Count(script.Out, " POSITION "), 1u) << script.Out;
}

// A view taken apart while a column of a table it reads goes (the server refuses no such drop, but
// every view on the table is put back): its reason is that column, although the view names it
// nowhere; its grant, which went with it, is given again because of the view.
TEST(DbComparePlan, AViewTakenApartForItsTablesColumnNamesThatColumn) {
    ScratchDatabase master, target;
    for (const ScratchDatabase* db : {&master, &target})
        db->ExecuteAll(
            "create table T (ID integer, A integer);\n"
            "create table U (ID integer, B integer);\n");
    target.Execute("alter table T add X integer");
    for (const ScratchDatabase* db : {&master, &target}) {
        db->Execute("create view V as select A, B from T, U where T.ID = U.ID");
        db->Execute("grant select on V to public");
    }
    std::map<std::string, std::string> actions;
    for (const TPlanEntry& e : CheckedPlan(master, target)) actions[e.Kind + " " + e.Name] = e.Action + " / " + e.Why;
    EXPECT_EQ(actions["column T.X"], "drop / not in MASTER");
    EXPECT_EQ(actions["view V"], "re-create / because column T.X is dropped");
    EXPECT_EQ(actions["grant GRANT SELECT ON V TO PUBLIC"], "create / because view V is re-created");
    EXPECT_EQ(actions.size(), 3u);
}

// Code and security objects: procedures and functions emptied and restored, triggers taken apart,
// grants revoked and given, each named by its own kind.
TEST(DbComparePlan, CodeObjectsAreListedByTheirKind) {
    ScratchDatabase master, target;
    LoadFixture(master, "code_new.sql");
    LoadFixture(target, "code_old.sql");
    std::map<std::string, std::string> actions;
    for (const TPlanEntry& e : CheckedPlan(master, target)) actions[e.Kind + " " + e.Name] = e.Action + " / " + e.Why;
    EXPECT_EQ(actions["function F_TAX"], "create / not in TARGET");
    EXPECT_EQ(actions["function F_OLD"], "drop / not in MASTER");
    EXPECT_EQ(actions["procedure F_OLD"], "") << "a function is no procedure";
    EXPECT_EQ(actions["procedure P_OLD"], "drop / not in MASTER");
    EXPECT_EQ(actions["trigger TR_ACCOUNT_BU"], "re-create / because column ACCOUNT.STATUS is dropped");
    EXPECT_EQ(actions["role R_OLD"], "drop / not in MASTER");
    EXPECT_EQ(actions["grant GRANT R_OLD TO OLD_USER"], "drop / not in MASTER");
    EXPECT_EQ(actions["grant GRANT R_CLERK TO CLERK_USER"], "create / not in TARGET");
    EXPECT_EQ(actions["procedure P_LOG"].rfind("empty and restore / ", 0), 0u) << actions["procedure P_LOG"];
}

// The plan names each object the script acts on once, and nothing else: the statement list the
// script is rendered from is its witness, and each entry's statement is in the script the tool
// writes. Its JSON form validates against the committed schema; a pair that matches has no plan.
TEST(DbComparePlan, ListsExactlyTheObjectsTheScriptActsOn) {
    ScratchDatabase master, target;
    master.ExecuteAll(
        "create table T (ID integer not null primary key, A varchar(20), C varchar(10));\n"
        "create view V as select ID, A from T;\n"
        "create table NEW_T (ID integer);\n"
        "create index IX_T_C on T (C);\n"
        "create sequence G_NEW;\n");
    target.ExecuteAll(
        "create table T (ID integer not null primary key, A varchar(10), D integer);\n"
        "create view V as select ID, A from T;\n"
        "create table OLD_T (ID integer);\n");
    target.Execute("insert into T values (1, 'a', 5)");

    const std::vector<TPlanEntry> plan = CheckedPlan(master, target);
    std::map<std::string, std::string> actions;
    for (const TPlanEntry& e : plan) actions[e.Kind + " " + e.Name] = e.Action + " / " + e.Why;
    EXPECT_EQ(actions["table NEW_T"], "create / not in TARGET");
    EXPECT_EQ(actions["table OLD_T"], "drop / not in MASTER");
    EXPECT_EQ(actions["column T.C"], "create / not in TARGET");
    EXPECT_EQ(actions["column T.D"], "drop / not in MASTER");
    EXPECT_EQ(actions["index IX_T_C"], "create / not in TARGET");
    EXPECT_EQ(actions["generator G_NEW"], "create / not in TARGET");
    EXPECT_EQ(actions["column T.A"].rfind("alter / ", 0), 0u) << actions["column T.A"];

    const ToolResult text = RunTool("--plan " + Dbs(master, target));
    EXPECT_EQ(text.Exit, 1) << "as --check: TARGET differs\n" << text.Err;
    for (const TPlanEntry& e : plan) {
        EXPECT_NE(text.Out.find(e.Action + " " + e.Kind + " " + e.Name + ": " + e.What + " -- " + e.Why + "\n"),
                  std::string::npos)
            << text.Out;
    }
    EXPECT_NE(text.Out.find("warning: data loss: ALTER TABLE T DROP D: column dropped while its table holds rows (T: 1 row)"),
              std::string::npos)
        << text.Out;

    const std::string json = velmora::test::UniqueScratchPath("plan") + ".json";
    const ToolResult js = RunTool("--plan --json -o " + json + " " + Dbs(master, target));
    EXPECT_EQ(js.Exit, 1) << js.Err;
    EXPECT_EQ(Count(ReadFile(json), "\"kind\":"), plan.size()) << ReadFile(json);
    const std::string validate = "python3 -c 'import json,sys,jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                                 "json.load(open(sys.argv[2])))' " +
                                 json + " " + SOURCE_DIR "/tools/dbcompare/plan.schema.json";
    EXPECT_EQ(Shell(validate), 0) << ReadFile(json);
    // The validator itself refuses what the schema does not allow.
    std::ofstream(json) << "{\"objects\": [{\"kind\": \"table\"}], \"warnings\": [], \"dataLoss\": []}";
    EXPECT_NE(Shell(validate + " 2>/dev/null"), 0);
    std::filesystem::remove(json);

    const ToolResult same = RunTool("--plan --json " + Dbs(master, master));
    EXPECT_EQ(same.Exit, 0) << same.Err;
    EXPECT_NE(same.Out.find("\"objects\": []"), std::string::npos) << same.Out;
}

// Objects left out by a name pattern or a kind keep their metadata and rows on --execute.
TEST(DbCompareSelection, LeftOutObjectsAreUntouched) {
    struct Case {
        const char* Options;
        bool AChanged, BChanged, ViewCreated;
    } const cases[] = {
        {"--exclude B_%", true, false, true},
        {"--include A_* --include %_V", true, false, true},
        {"--kinds table", true, true, false},
        {"--kinds view --exclude %_Y", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        ScratchDatabase master, target;
        for (const ScratchDatabase* db : {&master, &target}) {
            db->Execute("create table A_X (ID integer)");
            db->Execute("create table B_Y (ID integer)");
        }
        master.Execute("alter table A_X add N integer");
        master.Execute("alter table B_Y add N integer");
        master.Execute("create view A_V as select ID from A_X");
        target.Execute("alter table B_Y add OLD integer");
        target.Execute("insert into B_Y values (1, 7)");
        const ToolResult r = RunTool("--execute --allow-data-loss " + std::string(c.Options) + " " + Dbs(master, target));
        EXPECT_EQ(r.Exit, 0) << r.Err;
        const auto columns = [&](const char* aTable) {
            return Rows(target.ConnectionString(), std::string("select trim(rdb$field_name) from rdb$relation_fields "
                                                              "where rdb$relation_name = '") +
                                                       aTable + "' order by 1");
        };
        EXPECT_EQ(columns("A_X"), c.AChanged ? Lines({"ID", "N"}) : Lines({"ID"}));
        EXPECT_EQ(columns("B_Y"), c.BChanged ? Lines({"ID", "N"}) : Lines({"ID", "OLD"}));
        if (!c.BChanged) {
            EXPECT_EQ(Rows(target.ConnectionString(), "select * from B_Y"), Lines{"1|7"});
        }
        EXPECT_EQ(Rows(target.ConnectionString(), "select count(*) from rdb$relations where rdb$relation_name = 'A_V'"),
                  Lines{c.ViewCreated ? "1" : "0"});
    }
}

TEST(DbCompareSelection, UnusablePatternsAndKindsAreRefused) {
    const struct {
        const char* Args;
        const char* Error;
    } cases[] = {
        {"--include ORDERS m t", "pattern \"ORDERS\" matches nothing"},
        {"--exclude %A% m t", "pattern \"%A%\" matches nothing"},
        {"--kinds table,tables m t", "unknown kind \"tables\" in --kinds"},
        {"--data :ID m t", "option --data needs TABLE or TABLE:KEY"},
        {"--plan --execute m t", "--plan shows what --execute would do"},
        {"--json m t", "--json goes with --plan"},
        {"--run-script s.sql --plan t", "--run-script takes no --plan, --data"},
        {"--run-script s.sql --data T t", "--run-script takes no --plan, --data"},
        {"--data T m.sql t", "--data compares rows: MASTER and TARGET must be databases"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.Args);
        EXPECT_EQ(r.Exit, 2) << c.Args;
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    }
    const ToolResult help = RunTool("--help");
    for (const char* option : {"--output", "--execute", "--check", "--user", "--verbose", "--allow-data-loss", "--plan",
                               "--json", "--include", "--exclude", "--kinds", "--data", "--version", "--help"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    const ToolResult version = RunTool("--version");
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out.rfind("dbcompare ", 0), 0u) << version.Out;
}

// The update tool's sample: its four reference tables brought along by dbcompare give the rows
// the update tool's own run (steps 1 to 5) gives.
TEST(DbCompareReferenceData, SampleTablesGetTheRowsOfTheDataStep) {
    const std::string stepFive = velmora::test::UniqueScratchPath("sample-tool");
    const std::string viaDbcompare = velmora::test::UniqueScratchPath("sample-dbcompare");
    for (const std::string& dir : {stepFive, viaDbcompare})
        ASSERT_EQ(Shell(SOURCE_DIR "/scripts/make-sample.sh " + dir + " >/dev/null"), 0);
    ASSERT_EQ(Shell("cd " + stepFive + " && " UPDATE_CONSOLE_EXE " >/dev/null 2>&1"), 0);

    const std::string master = "127.0.0.1:" + viaDbcompare + "/Update/Source.fdb";
    const std::string target = "127.0.0.1:" + viaDbcompare + "/Velmora.fdb";
    const Lines tables = {"BANKTYPESTATEMENTSTATUSES", "INCOMING_PAYMENTS_STATUSES", "OUTGOING_PAYMENTS_STATUSES",
                          "TYPEOFTRANSACTION"};
    std::string data;
    for (const std::string& table : tables) data += " --data " + table + (table == "TYPEOFTRANSACTION" ? ":ID" : "");
    // The data script and its blob file are written in the working directory, as by the update tool.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(viaDbcompare);
    const ToolResult before = RunTool("--check" + data + " " + master + " " + target);
    EXPECT_EQ(before.Exit, 1) << before.Err;
    const ToolResult r = RunTool("--execute --check --allow-data-loss" + data + " " + master + " " + target);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ErrorLines(r.Err), Lines{}) << r.Err;
    EXPECT_TRUE(std::filesystem::exists("Result.SQL"));
    std::filesystem::current_path(previous);
    for (const std::string& table : tables) {
        const Lines expected = Rows("127.0.0.1:" + stepFive + "/Velmora.fdb", "select * from " + table + " order by 1");
        EXPECT_FALSE(expected.empty()) << table;
        EXPECT_EQ(Rows(target, "select * from " + table + " order by 1"), expected) << table;
    }
    EXPECT_EQ(WitnessOf(target), WitnessOf("127.0.0.1:" + stepFive + "/Velmora.fdb"));
    std::error_code ignored;  // the server's files may stay behind when they are not ours to remove
    for (const std::string& dir : {stepFive, viaDbcompare}) std::filesystem::remove_all(dir, ignored);
}

// A kept data script of several tables with blobs: each table's SET BLOBFILE names a file of its
// own beside the script, and every blob reference of a table reads the master's value from it.
TEST(DbCompareReferenceData, KeptScriptNamesEachTablesBlobFile) {
    ScratchDatabase master, target;
    for (const ScratchDatabase* db : {&master, &target}) {
        db->Execute("create table NOTES (ID integer not null primary key, BODY blob sub_type text)");
        db->Execute("create table PICS (ID integer not null primary key, DATA blob sub_type binary, N varchar(5))");
    }
    master.Execute("insert into NOTES values (1, 'first note')");
    master.Execute("insert into NOTES values (2, 'second, longer note')");
    master.Execute("insert into PICS values (1, 'pixels', 'a')");
    master.Execute("insert into PICS values (2, 'more pixels', 'b')");
    const std::filesystem::path dir = velmora::test::UniqueScratchPath("kept-data");
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "update.sql").string();
    const ToolResult r = RunTool("--data NOTES --data PICS:ID -o " + script + " " + Dbs(master, target));
    ASSERT_EQ(r.Exit, 0) << r.Err;

    // Each value the script hands over, read from the blob file its table's SET BLOBFILE names.
    std::map<std::string, Lines> values;  // blob file -> "ID|value" of each INSERT in order
    std::string blobFile;
    std::istringstream in(ReadFile(script));
    const std::regex setBlobFile(R"(^SET BLOBFILE '([^']+)';)"), reference(R"(VALUES\((\d+), :h([0-9A-F]{8})_([0-9A-F]{8}))");
    for (std::string line, previous; std::getline(in, line); previous = line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_search(line, m, setBlobFile)) {
            blobFile = m[1];
        } else if (std::regex_search(line, m, reference)) {
            ASSERT_FALSE(blobFile.empty()) << line;
            const std::string bytes = ReadFile((dir / blobFile).string());
            const std::size_t offset = std::stoul(m[2], nullptr, 16), size = std::stoul(m[3], nullptr, 16);
            ASSERT_LE(offset + size, bytes.size()) << blobFile << ": " << line;
            values[blobFile].push_back(m[1].str() + "|" + bytes.substr(offset, size));
        }
    }
    EXPECT_EQ(values["update.1.LOB"], Rows(master.ConnectionString(), "select ID, BODY from NOTES order by ID"));
    EXPECT_EQ(values["update.2.LOB"], Rows(master.ConnectionString(), "select ID, DATA from PICS order by ID"));
    EXPECT_EQ(values.size(), 2u);

    // Run as saved, the script brings the blobs of both tables.
    const ToolResult run = RunTool("--run-script " + script + " " + target.ConnectionString());
    EXPECT_EQ(run.Exit, 0) << run.Err;
    for (const char* query : {"select ID, BODY from NOTES order by ID", "select ID, DATA, N from PICS order by ID"})
        EXPECT_EQ(Rows(target.ConnectionString(), query), Rows(master.ConnectionString(), query)) << query;
    std::filesystem::remove_all(dir);
}
