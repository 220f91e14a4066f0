// Selections on the real server: what a selection leaves out is read as context and never
// changed, so a selection never needs the user to list what selected objects rest on; a table's
// key, indices and triggers go with it; each kind --kinds accepts selects exactly its objects;
// a pattern that matches nothing, and a kind that selects nothing, are errors.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmora::test::ScratchDatabase;
using namespace dbcompare::testkit;

namespace {

std::string Dbs(const ScratchDatabase& aMaster, const ScratchDatabase& aTarget) {
    return aMaster.ConnectionString() + " " + aTarget.ConnectionString();
}

void ExecuteEach(const ScratchDatabase& aDb, const std::vector<std::string>& aStatements) {
    for (const std::string& statement : aStatements) aDb.Execute(statement);
}

}  // namespace

// Firebird's employee sample compared with itself: its columns use domains, its views read
// tables, its triggers use generators and exceptions; none of it needs to be selected.
TEST(DbCompareSelectionContext, EmployeeDatabaseMatchesItselfUnderEverySelection) {
    ScratchDatabase employee("");
    ASSERT_NO_FATAL_FAILURE(LoadEmployee(employee));
    for (const char* selection : {"--include EMP%", "--exclude EMP%", "--kinds table", "--kinds table,view",
                                  "--include CUST% --kinds table,index,primarykey,foreignkey,trigger"}) {
        SCOPED_TRACE(selection);
        const ToolResult r = RunTool("--check " + std::string(selection) + " " + Dbs(employee, employee));
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(ErrorLines(r.Err), Lines{}) << r.Err;
        EXPECT_EQ(r.Err, "");
    }
}

// A table selected by name brings its key, index and trigger, whatever their names; what the
// selection leaves out is not created, and the domain the table rests on is context.
TEST(DbCompareSelectionContext, ATableComesWithItsKeyIndexAndTrigger) {
    ScratchDatabase master, target;
    for (const ScratchDatabase* db : {&master, &target}) db->Execute("create domain D_NAME varchar(20)");
    ExecuteEach(master, {"create table PAYMENT_TERMS (ID integer not null, NAME D_NAME, constraint PK_TERMS primary key (ID))",
                         "create index IDX_TERMS_NAME on PAYMENT_TERMS (NAME)",
                         "create sequence G_TERMS",
                         "create trigger TRG_TERMS_BI for PAYMENT_TERMS before insert as begin new.ID = 1; end",
                         "create table OTHER_T (ID integer)"});
    const ToolResult before = RunTool("--check --include PAYMENT% " + Dbs(master, target));
    EXPECT_EQ(before.Exit, 1) << before.Err;
    const ToolResult update = RunTool("--execute --check --include PAYMENT% " + Dbs(master, target));
    EXPECT_EQ(update.Exit, 0) << update.Err;
    EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
    const std::string db = target.ConnectionString();
    EXPECT_EQ(Rows(db, "select trim(rdb$constraint_name) from rdb$relation_constraints where rdb$relation_name = "
                       "'PAYMENT_TERMS' and rdb$constraint_type = 'PRIMARY KEY'"),
              Lines{"PK_TERMS"});
    EXPECT_EQ(Rows(db, "select count(*) from rdb$indices where rdb$index_name = 'IDX_TERMS_NAME'"), Lines{"1"});
    EXPECT_EQ(Rows(db, "select count(*) from rdb$triggers where rdb$trigger_name = 'TRG_TERMS_BI'"), Lines{"1"});
    EXPECT_EQ(Rows(db, "select count(*) from rdb$relations where rdb$relation_name = 'OTHER_T'"), Lines{"0"});
    EXPECT_EQ(Rows(db, "select count(*) from rdb$generators where rdb$generator_name = 'G_TERMS'"), Lines{"0"});
    const ToolResult whole = RunTool("--check " + Dbs(master, target));
    EXPECT_EQ(whole.Exit, 1) << "OTHER_T and G_TERMS were left out\n" << whole.Err;
}

// For a pair that differs in one kind (and in an object of another kind), --kinds KIND finds the
// difference, its update converges, and the object of the other kind is left as it was.
TEST(DbCompareSelectionContext, EachKindSelectsExactlyItsObjects) {
    struct Case {
        const char* Kinds;
        std::vector<std::string> Both;    // what both databases have
        std::vector<std::string> Master;  // the difference of that kind
    };
    const std::string table = "create table T (ID integer not null, P_ID integer)";
    const std::string parent = "create table P (ID integer not null primary key)";
    const Case cases[] = {
        {"domain", {}, {"create domain D_NEW integer"}},
        {"function", {}, {"create function F_NEW returns integer as begin return 1; end"}},
        {"generator", {}, {"create sequence G_NEW"}},
        {"table", {}, {"create table T_NEW (ID integer)"}},
        {"view", {table}, {"create view V_NEW as select ID from T"}},
        {"procedure", {}, {"create procedure P_NEW as begin end"}},
        {"trigger", {table}, {"create trigger TR_NEW for T before insert as begin end"}},
        {"index", {table}, {"create index IX_NEW on T (P_ID)"}},
        {"role", {}, {"create role R_NEW"}},
        {"grant", {table}, {"grant select on T to U_NEW"}},
        {"usergrant", {table}, {"grant update on T to U_NEW"}},
        {"rolegrant", {table, "create role R_OLD"}, {"grant select on T to R_OLD"}},
        {"objgrant", {table, "create procedure P_OLD as begin end"}, {"grant select on T to procedure P_OLD"}},
        {"primarykey", {table}, {"alter table T add constraint PK_NEW primary key (ID)"}},
        {"foreignkey", {table, parent}, {"alter table T add constraint FK_NEW foreign key (P_ID) references P (ID)"}},
        {"unique", {table}, {"alter table T add constraint UQ_NEW unique (ID)"}},
        {"check", {table}, {"alter table T add constraint CK_NEW check (ID > 0)"}},
        {"package",
         {},
         {"create package PK_NEW as begin function F returns integer; end",
          "create package body PK_NEW as begin function F returns integer as begin return 1; end end"}},
        {"table,description", {table}, {"comment on table T is 'described'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kinds);
        ScratchDatabase master, target;
        for (const ScratchDatabase* db : {&master, &target}) ExecuteEach(*db, c.Both);
        ExecuteEach(master, c.Master);
        // A difference of another kind that the selection must leave alone.
        master.Execute(std::string(c.Kinds) == "generator" ? "create exception E_OTHER 'other'" : "create sequence G_OTHER");
        const std::string kinds = "--kinds " + std::string(c.Kinds) + " ";
        const ToolResult check = RunTool("--check " + kinds + Dbs(master, target));
        EXPECT_EQ(check.Exit, 1) << check.Err << check.Out;
        const ToolResult update = RunTool("--execute --check " + kinds + Dbs(master, target));
        EXPECT_EQ(update.Exit, 0) << update.Err << update.Out;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
        const ToolResult whole = RunTool("--check " + Dbs(master, target));
        EXPECT_EQ(whole.Exit, 1) << "the other kind's object stays out\n" << whole.Out;
        EXPECT_EQ(Count(whole.Out, "_OTHER"), 1u) << whole.Out;
    }
}

// Selections that would compare nothing are errors, never a match.
TEST(DbCompareSelectionContext, SelectionsThatSelectNothingAreErrors) {
    ScratchDatabase master, target;
    master.Execute("create table CUSTOMER (ID integer)");
    const struct {
        const char* Args;
        const char* Error;
    } cases[] = {
        {"--include cust%", "No object of either database matches the pattern \"cust%\""},
        {"--exclude %_NONE", "No object of either database matches the pattern \"%_NONE\""},
        {"--kinds rule", "kind \"rule\" cannot be selected"},
        {"--kinds default", "kind \"default\" cannot be selected"},
        {"--kinds ctrdefault", "kind \"ctrdefault\" cannot be selected"},
        {"--kinds description", "kind \"description\" cannot be selected alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const ToolResult r = RunTool("--check " + std::string(c.Args) + " " + Dbs(master, target));
        EXPECT_EQ(r.Exit, 2) << r.Err;
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

// A selected object that uses what TARGET lacks and the selection leaves out cannot be created:
// every run names what is missing and how to select it, exits 2 and leaves TARGET as it was;
// with the missing object selected too, the update converges.
TEST(DbCompareSelectionContext, WhatASelectedObjectNeedsAndTargetLacksIsNamedNeverCreated) {
    const std::string domainTable = "create table CUSTOMERS (ID integer, NAME D_NEW)";
    const struct {
        const char* Selection;
        std::vector<std::string> Both;
        std::vector<std::string> Master;
        const char* Line;
        const char* WithItIncluded;
    } cases[] = {
        {"--include CUST%",
         {},
         {"create domain D_NEW varchar(20)", domainTable},
         "table CUSTOMERS needs domain D_NEW, which TARGET lacks and the selection leaves out (add it with --include D_NEW%)",
         "--include CUST% --include D_NEW%"},
        {"--kinds table",
         {},
         {"create domain D_NEW varchar(20)", domainTable},
         "table CUSTOMERS needs domain D_NEW, which TARGET lacks and the selection leaves out (add it with --kinds domain)",
         "--kinds table,domain"},
        {"--exclude D_%",
         {},
         {"create domain D_NEW varchar(20)", domainTable},
         "table CUSTOMERS needs domain D_NEW, which TARGET lacks and the selection leaves out (it matches an --exclude pattern)",
         ""},
        {"--include V_%",
         {},
         {"create table ORDERS_T (ID integer, AMOUNT integer)", "create view V_ORDERS as select ID, AMOUNT from ORDERS_T"},
         "view V_ORDERS needs table ORDERS_T, which TARGET lacks and the selection leaves out (add it with --include ORDERS_T%)",
         "--include V_% --include ORDERS_T%"},
        {"--include CUST%",
         {"create table CUSTOMERS (ID integer)"},
         {"create sequence G_CUST",
          "create trigger CUSTOMERS_BI for CUSTOMERS before insert as begin new.ID = gen_id(G_CUST, 1); end"},
         "trigger CUSTOMERS_BI needs generator G_CUST, which TARGET lacks and the selection leaves out (add it with --include G_CUST%)",
         "--include CUST% --include G_CUST%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Selection) + ": " + c.Line);
        ScratchDatabase master, target;
        for (const ScratchDatabase* db : {&master, &target}) ExecuteEach(*db, c.Both);
        ExecuteEach(master, c.Master);
        const std::string before = velmora::test::IsqlExtract(target);
        for (const char* mode : {"--execute", "--execute --check", "--check", "--plan", ""}) {
            SCOPED_TRACE(mode);
            const ToolResult r = RunTool(std::string(mode) + " " + c.Selection + " " + Dbs(master, target));
            EXPECT_EQ(r.Exit, 2) << r.Err;
            EXPECT_EQ(ErrorLines(r.Err), Lines{"error: " + std::string(c.Line)}) << r.Err;
            EXPECT_EQ(r.Out, "");
        }
        EXPECT_EQ(velmora::test::IsqlExtract(target), before);
        const ToolResult update = RunTool("--execute --check " + std::string(c.WithItIncluded) + " " + Dbs(master, target));
        EXPECT_EQ(update.Exit, 0) << update.Err;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Err;
    }
}
