// How the plan reads a statement list: one entry per object, what is done to it, and why an
// object is taken apart and put back (the change made while it is gone).
#include "PlanReport.h"

#include "qorDataLossGate.h"
#include "qorSQLExec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace dbcompare;
using qor::DataLossLine, qor::FindDataLoss, qor::TDataLoss;

namespace {

// One statement of a list: its SQL, object kind, operation and name. Own is the owning table for a
// column and empty otherwise.
struct Step {
    const char* Text;
    qor::TDbObject Kind;
    qor::TDbOperation Op;
    const char* Name;
    const char* Own = "";
};

// Which object uses which, by plan name (a column as TABLE.COLUMN).
using UsesList = std::vector<std::pair<std::string, std::string>>;

// Builds a statement list from the steps and attaches the warning "risky" to the steps whose
// indices are in aWarned. Each plan entry is rendered as "action kind name (statements) --
// reason". The leading comment is the list's first entry, and no expected plan shows it.
std::vector<std::string> PlanLines(const std::vector<Step>& aSteps, const std::vector<int>& aWarned, const UsesList& aUses) {
    qor::TSQLExec list;
    list.AddComment("/* a comment acts on nothing */");
    std::vector<qor::TWrnLine> warnings;
    for (std::size_t i = 0; i < aSteps.size(); ++i) {
        const Step& s = aSteps[i];
        qor::TStatement* st = list.Add(s.Text, qor::stStatement, s.Name, s.Kind, s.Op, s.Own);
        // The warning points at its statement. The plan then uses the warning text as that entry's
        // reason, as for column T.A in the first case.
        for (int w : aWarned)
            if (w == static_cast<int>(i)) warnings.push_back({"risky", st});
    }
    // MASTER has an object exactly when its name starts with "KEPT". This lets KEPT_V be dropped
    // for good as a dependent, while GONE is dropped for being absent from MASTER.
    const auto masterHas = [](const std::string&, const std::string& aName) { return aName.rfind("KEPT", 0) == 0; };
    // A use holds only for a pair listed in aUses, compared by plan names; the other two arguments
    // are ignored.
    const auto uses = [&aUses](const std::string&, const std::string& aName, const std::string&, const std::string& aUsed) {
        return std::find(aUses.begin(), aUses.end(), std::pair{aName, aUsed}) != aUses.end();
    };
    std::vector<std::string> lines;
    for (const TPlanEntry& e : BuildPlan(list, warnings, masterHas, uses))
        lines.push_back(e.Action + " " + e.Kind + " " + e.Name + " (" + std::to_string(e.Statements) + ") -- " + e.Why);
    // Entries come in the order of each object's first statement: V2 before V1, P before N before
    // T.D.
    return lines;
}

}  // namespace

// An object dropped and later created counts both statements and is reported as re-created. Its
// reason is a change, made between its two statements, to something it uses; otherwise the reason
// is its own definition. In the last two cases the used object's change does not explain the
// re-creation. For T.C, the alter of T.ID comes after C is added back. For PHONE_LIST, the dropped
// SALES.AGED is not listed as used by it.
TEST(DbComparePlanRules, ActionsAndReasonsFromTheStatementList) {
    using qor::dboField, qor::dboProcedure, qor::dboTable, qor::dboView, qor::dboUnknown;
    using qor::odbAlter, qor::odbCreate, qor::odbDrop, qor::odbEmpty, qor::odbEmptyCreate, qor::odbRestore, qor::odbUnknown;
    const struct {
        const char* Name;
        std::vector<Step> Steps;
        std::vector<int> Warned;
        UsesList Uses;
        // Each expected line holds action, kind, name, statement count and reason. A column is
        // shown as TABLE.COLUMN from Own and Name.
        std::vector<std::string> Plan;
    } cases[] = {
        {"a view taken apart for a column type change",
         {{"DROP VIEW V", dboView, odbDrop, "V"},
          {"ALTER TABLE T ALTER A TYPE BIGINT", dboField, odbAlter, "A", "T"},
          {"CREATE VIEW V AS SELECT A FROM T", dboView, odbCreate, "V"}},
         {1},
         {{"V", "T.A"}},
         {"re-create view V (2) -- because column T.A is altered", "alter column T.A (1) -- risky"}},
        {"a chain of views: the inner one changed itself",
         {{"DROP VIEW V2", dboView, odbDrop, "V2"},
          {"DROP VIEW V1", dboView, odbDrop, "V1"},
          {"CREATE VIEW V1 AS SELECT 2 X FROM RDB$DATABASE", dboView, odbCreate, "V1"},
          {"CREATE VIEW V2 AS SELECT X FROM V1", dboView, odbCreate, "V2"}},
         {},
         {{"V2", "V1"}},
         {"re-create view V2 (2) -- because view V1 is re-created", "re-create view V1 (2) -- its definition changed"}},
        {"a procedure emptied while a column goes, a new procedure created empty and filled",
         {{"ALTER PROCEDURE P AS BEGIN END", dboProcedure, odbEmpty, "P"},
          {"CREATE PROCEDURE N AS BEGIN END", dboProcedure, odbEmptyCreate, "N"},
          {"ALTER TABLE T DROP D", dboField, odbDrop, "D", "T"},
          {"ALTER PROCEDURE N AS BEGIN EXIT; END", dboProcedure, odbRestore, "N"},
          {"ALTER PROCEDURE P AS BEGIN EXIT; END", dboProcedure, odbRestore, "P"}},
         {},
         {{"P", "T.D"}},
         {"empty and restore procedure P (2) -- because column T.D is dropped",
          "create procedure N (2) -- not in TARGET", "drop column T.D (1) -- not in MASTER"}},
        {"a dependent dropped for good and an object dropped by its master's absence",
         {{"DROP VIEW KEPT_V", dboView, odbDrop, "KEPT_V"},
          {"ALTER TABLE T DROP D", dboField, odbDrop, "D", "T"},
          {"DROP TABLE GONE", dboTable, odbDrop, "GONE"}},
         {},
         {{"KEPT_V", "T.D"}},
         {"drop view KEPT_V (1) -- because column T.D is dropped", "drop column T.D (1) -- not in MASTER",
          "drop table GONE (1) -- not in MASTER"}},
        {"a column re-created, then moved after another column moves",
         {{"ALTER TABLE T DROP C", dboField, odbDrop, "C", "T"},
          {"ALTER TABLE T ADD C BIGINT COMPUTED BY (ID * 2)", dboField, odbCreate, "C", "T"},
          {"ALTER TABLE T ALTER COLUMN ID POSITION 1", dboField, odbAlter, "ID", "T"},
          {"ALTER TABLE T ALTER COLUMN C POSITION 2", dboField, odbAlter, "C", "T"}},
         {},
         {{"T.C", "T.ID"}},
         {"re-create column T.C (3) -- its definition changed", "alter column T.ID (1) -- differs from MASTER"}},
        {"a view re-created while a column it does not read is dropped",
         {{"DROP VIEW PHONE_LIST", dboView, odbDrop, "PHONE_LIST"},
          {"ALTER TABLE SALES DROP AGED", dboField, odbDrop, "AGED", "SALES"},
          {"CREATE VIEW PHONE_LIST AS SELECT PHONE_EXT FROM EMPLOYEE", dboView, odbCreate, "PHONE_LIST"}},
         {},
         {{"PHONE_LIST", "EMPLOYEE.PHONE_EXT"}},
         {"re-create view PHONE_LIST (2) -- its definition changed", "drop column SALES.AGED (1) -- not in MASTER"}},
        {"a statement without an object and a quoted name",
         {{"ALTER DATABASE SET DEFAULT CHARACTER SET UTF8", dboUnknown, odbUnknown, ""},
          {"CREATE TABLE \"a\"\"b\" (ID INTEGER)", dboTable, odbCreate, "\"a\"\"b\""}},
         {},
         {},
         {"alter statement #2 ALTER DATABASE SET DEFAULT CHARACTER SET UTF8 (1) -- differs from MASTER",
          "create table a\"b (1) -- not in TARGET"}},
    };
    // The emptied procedure P shows the pair of odbEmpty and odbRestore. N shows that
    // odbEmptyCreate followed by odbRestore is planned as a plain create. The statement without an
    // object is named "#2" with its text, and the leading comment is the list's first entry. The
    // quoted name ""a""b"" is shown unquoted as a"b.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlanLines(c.Steps, c.Warned, c.Uses), c.Plan);
    }
}

// The JSON form escapes what JSON needs escaped and names rows that were not counted as null.
TEST(DbComparePlanRules, JsonEscapesTextAndShowsUncountedRows) {
    const std::vector<TPlanEntry> plan = {{"table", "Q\"T\\", "create", "CREATE TABLE \"Q\"\"T\\\"\r\n", "new\t", 1, {}}};
    // A loss holds its statement, table, optional row count and description. The first has no
    // table and no count, so the JSON gives "table": "" and "rows": null.
    const std::vector<TDataLoss> losses = {{"ALTER DOMAIN D TYPE INTEGER", "", std::nullopt, "Domain D: conversion"},
                                           {"ALTER TABLE T DROP B", "T", 2, "column dropped"}};
    const std::string json = PlanJson(plan, {"w\"1"}, losses);
    EXPECT_NE(json.find("\"name\": \"Q\\\"T\\\\\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"what\": \"CREATE TABLE \\\"Q\\\"\\\"T\\\\\\\"\\u000d\\u000a\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"why\": \"new\\u0009\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"warnings\": [\"w\\\"1\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"table\": \"\", \"rows\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"table\": \"T\", \"rows\": 2"), std::string::npos) << json;
    // A loss without a count ends its line with "(rows not counted)". A counted one ends like "(T:
    // 4 rows)", as in the next test.
    EXPECT_EQ(DataLossLine(losses[0]), "ALTER DOMAIN D TYPE INTEGER: Domain D: conversion (rows not counted)");
}

// What the gate counts: drops of the target's tables and stored columns with rows; not what the
// script made itself and drops again, not a drop of an empty table.
TEST(DbComparePlanRules, GateNamesDropsOfTheTargetsStoredData) {
    using qor::dboField, qor::dboTable, qor::odbCreate, qor::odbDrop;
    // The trace of what the gate counts: SCRATCH and T.TMP are made by the script and dropped
    // again, so neither is counted. T.C is dropped and added back, and its rows still go, so it is
    // counted. EMPTY_T holds 0 rows. "Full" holds 4 rows and is counted.
    qor::TSQLExec list;
    const Step steps[] = {{"CREATE TABLE SCRATCH (ID INTEGER)", dboTable, odbCreate, "SCRATCH"},
                          {"DROP TABLE SCRATCH", dboTable, odbDrop, "SCRATCH"},
                          {"ALTER TABLE T ADD TMP INTEGER", dboField, odbCreate, "TMP", "T"},
                          {"ALTER TABLE T DROP TMP", dboField, odbDrop, "TMP", "T"},
                          {"ALTER TABLE T DROP C", dboField, odbDrop, "C", "T"},
                          {"ALTER TABLE T ADD C INTEGER", dboField, odbCreate, "C", "T"},
                          {"DROP TABLE EMPTY_T", dboTable, odbDrop, "EMPTY_T"},
                          {"DROP TABLE \"Full\"", dboTable, odbDrop, "\"Full\""}};
    for (const Step& s : steps) list.Add(s.Text, qor::stStatement, s.Name, s.Kind, s.Op, s.Own);
    // Rows are looked up by the unquoted table name, so the drop of "Full" finds 4.
    const auto rows = [](const std::string& aTable) -> std::optional<long long> {
        if (aTable == "EMPTY_T") return 0;
        if (aTable == "T" || aTable == "Full") return 4;
        return std::nullopt;  // not in the target: not countable
    };
    // The same always-true lookup fills both remaining arguments, so only row counts and the order
    // of the script decide.
    const auto stores = [](const std::string&, const std::string&) { return true; };
    std::vector<std::string> lines;
    for (const TDataLoss& loss : FindDataLoss(list, {}, rows, stores, stores)) lines.push_back(DataLossLine(loss));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ALTER TABLE T DROP C: column dropped while its table holds rows (T: 4 rows)",
                         "DROP TABLE \"Full\": table dropped while it holds rows (Full: 4 rows)"}));
}
