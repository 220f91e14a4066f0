// The dependency cascade on small hand-built collections: what is dropped, emptied and created,
// in which order, and what is never touched.
#include "qorObjsTestKit.h"

#include "ScratchDatabase.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Steps = std::vector<std::string>;

namespace {

// A table whose text tells whether it was written without its computed columns.
class TShownTable : public TTblData {
public:
    using TTblData::TTblData;
    std::string Def() override {
        // The text shows whether SkipComputedDef was set when Def ran.
        return "CREATE TABLE " + ObjFullName() + (SkipComputedDef() ? " (without computed columns)" : "");
    }
};

class TShownTrigger : public TTrgData {
public:
    using TTrgData::TTrgData;
    // The body goes into the text, so the body a trigger was created with can be read from the
    // script.
    std::string Def() override { return "CREATE TRIGGER " + ObjFullName() + "\r\n" + Body(); }
};

// A table with plain columns and computed ones (their expression is their body).
TShownTable* ShownTable(TObjs& aObjs, const std::string& aName, const std::vector<std::string>& aPlain,
                        const std::vector<std::string>& aComputed = {}) {
    auto tbl = std::make_unique<TShownTable>(&aObjs);
    tbl->SetObjName(aName);
    // Plain columns come first, then computed ones. A computed column is told apart by its body
    // "(1 + 1)", and OwnName gives its drop and add texts their table.
    for (const auto* names : {&aPlain, &aComputed}) {
        for (const std::string& name : *names) {
            auto fld = std::make_unique<TTestColumn>(&aObjs, tbl.get());
            fld->SetObjName(name);
            fld->OwnName = aName;
            if (names == &aComputed) fld->SetBody("(1 + 1)");
            tbl->Flds.Add(std::move(fld));
        }
    }
    // The collection takes ownership, and the returned pointer stays owned by it.
    return aObjs.AddObj(std::move(tbl));
}

class CascadeTest : public ::testing::Test {
protected:
    // T(ID, C) with V_BOTTOM over T.C, V_MID over V_BOTTOM and A_TOP over V_MID, in master and
    // target, paired. The names sort against the dependency order, so any right order seen comes
    // from the cascade.
    void BuildViewChainOnBothSides() {
        for (TObjs* objs : {&db.Master, &db.Target}) {
            TTblData* t = Table(*objs, "T", {"ID", "C"});
            TViwData* bottom = View(*objs, "V_BOTTOM", "SELECT C FROM T");
            TViwData* mid = View(*objs, "V_MID", "SELECT C FROM V_BOTTOM");
            TViwData* top = View(*objs, "A_TOP", "SELECT C FROM V_MID");
            objs->LinkDepend(bottom, t, {});
            // V_BOTTOM links both to the whole table and to its column C, so dropping C reaches
            // it.
            objs->LinkDepend(bottom, t, "C");
            objs->LinkDepend(mid, bottom, {});
            objs->LinkDepend(top, mid, {});
        }
        for (TObjList* list : {&db.Master.Tbl, &db.Master.Viw})
            for (TDbObj* m : *list) Pair(m, db.Target.ListOf(m)->Find(m->ObjKeyDef()));
        Pair(db.Master.GetTableField("T", "C"), db.Target.GetTableField("T", "C"));
    }

    // Column C changes: the target's is dropped, the master's added, then the views come back.
    void ChangeColumnC() {
        // The target's column is dropped first, so its users are dropped before any create. Then
        // the master's column is added, and each master view is recreated, in list order rather
        // than dependency order.
        db.Target.GetTableField("T", "C")->DropDependDef();
        db.Master.GetTableField("T", "C")->CreateDependDef();
        for (TDbObj* view : db.Master.Viw) view->CreateDependDef();
    }

    TComparePair db;
};

TEST_F(CascadeTest, DroppingAColumnEmptiesEachUsingProcedureOnceAndDropsNone) {
    TTblData* t = Table(db.Target, "T", {"ID", "C", "D"});
    TPrcData* p1 = Procedure(db.Target, "P1", "AS BEGIN SELECT C, D FROM T INTO :X; END");
    TPrcData* p2 = Procedure(db.Target, "P2", "AS BEGIN SELECT C FROM T INTO :X; SUSPEND; END", true);
    db.Target.LinkDepend(p1, t, "C");
    db.Target.LinkDepend(p1, t, "D");
    db.Target.LinkDepend(p2, t, "C");
    TPrcData* masterP1 = Procedure(db.Master, "P1", "AS BEGIN SELECT C, D FROM T INTO :X; END");
    Pair(masterP1, p1);
    db.InitCreatedFlags();

    // Dropping D finds P1 already emptied by dropping C, so each procedure is emptied once and
    // neither is dropped.
    t->Flds.Find("C")->DropDependDef();
    t->Flds.Find("D")->DropDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"empty P1", "empty P2", "drop C", "drop D"}));
    // Each emptying is announced by a comment naming the procedure and the column.
    EXPECT_EQ(db.TextOf(0), "/* Empty P1 for drop T(C) */\r\n");
    EXPECT_EQ(db.TextOf(1), "ALTER PROCEDURE P1 AS\r\n BEGIN EXIT; END\r\n");
    EXPECT_EQ(db.Exec.Statement(1)->Typ, stProcedure);
    // The emptied selectable procedure keeps its RETURNS clause and its body reduces to SUSPEND.
    EXPECT_EQ(db.TextOf(3), "ALTER PROCEDURE P2 RETURNS(R INTEGER)\r\n AS\r\n BEGIN SUSPEND; END\r\n");
    EXPECT_EQ(db.TextOf(4), "ALTER TABLE T DROP C\r\n");
    EXPECT_EQ(db.Exec.Statement(4)->OwnName, "T");
    EXPECT_TRUE(p1->ObjCreated());
    EXPECT_TRUE(p2->ObjCreated());
    EXPECT_TRUE(masterP1->RestoreBody()) << "the master's procedure gets its full body back later";
    // The mark is read twice with the same answer, so reading it does not clear it.
    EXPECT_TRUE(p1->RestoreBody()) << "the flag is shared with the twin";
}

TEST_F(CascadeTest, ViewChainOverAChangedColumnIsDroppedTopDownAndRecreatedBottomUp) {
    BuildViewChainOnBothSides();
    db.InitCreatedFlags();

    ChangeColumnC();

    EXPECT_EQ(db.Steps(), (Steps{"drop A_TOP", "drop V_MID", "drop V_BOTTOM", "drop C", "create C", "create V_BOTTOM",
                                 "create V_MID", "create A_TOP"}));
    EXPECT_EQ(db.TextOf(0), "DROP VIEW A_TOP\r\n");
    // The three drops and the column change take statements 0 to 4 with no comments, so the view's
    // creation comment is statement 5 and its text statement 6.
    EXPECT_EQ(db.TextOf(5), "/* Create view: V_BOTTOM (ViwData.CreateDependDef) */\r\n");
    EXPECT_EQ(db.TextOf(6), "CREATE VIEW V_BOTTOM\r\n AS \r\nSELECT C FROM T\r\n");
    for (TDbObj* view : db.Master.Viw) EXPECT_TRUE(view->ObjCreated());
}

TEST_F(CascadeTest, TableOrGeneratorThatTheMasterHasIsNeverDroppedByACascade) {
    Table(db.Master, "KEEP_T", {"ID"});
    File<TGnrData>(db.Master, "KEEP_G");
    TTblData* keptTable = Table(db.Target, "KEEP_T", {"ID"});
    TGnrData* keptGenerator = File<TGnrData>(db.Target, "KEEP_G");
    TTblData* extraTable = Table(db.Target, "EXTRA_T", {"ID"});
    // A target-only procedure whose users include both tables and the generator.
    TPrcData* p = Procedure(db.Target, "P_OLD", "AS BEGIN EXIT; END");
    for (TDbObj* user : {static_cast<TDbObj*>(keptTable), static_cast<TDbObj*>(keptGenerator),
                         static_cast<TDbObj*>(extraTable)})
        db.Target.LinkDepend(user, p, {});
    db.InitCreatedFlags();

    p->DropDependDef();
    // Asked directly, the kept table and generator still give no statement.
    keptTable->DropDependDef();
    keptGenerator->DropDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"drop EXTRA_T", "drop P_OLD"}));
    EXPECT_TRUE(keptTable->ObjCreated());
    EXPECT_TRUE(keptGenerator->ObjCreated());
    EXPECT_FALSE(extraTable->ObjCreated());
    // Dropping EXTRA_T also marks its column as not created.
    EXPECT_FALSE(extraTable->Flds.Objects(0)->ObjCreated()) << "a dropped table's columns go with it";
}

TEST_F(CascadeTest, ViewOverAProcedureTheTargetLacksFirstCreatesTheProcedureEmpty) {
    TPrcData* p = Procedure(db.Master, "P_NEW", "AS BEGIN FOR SELECT 1 FROM RDB$DATABASE INTO :R DO SUSPEND; END", true);
    TViwData* v = View(db.Master, "V_NEW", "SELECT R FROM P_NEW");
    db.Master.LinkDepend(v, p, {});
    db.InitCreatedFlags();

    v->CreateDependDef();

    // P_NEW exists only in the master, so the view first creates it with an empty body, keeping
    // RETURNS and SUSPEND, and marks it for restoring.
    EXPECT_EQ(db.Steps(), (Steps{"create-empty P_NEW", "create V_NEW"}));
    EXPECT_EQ(db.Exec.Statement(0)->Typ, stProcedure);
    EXPECT_EQ(db.TextOf(0), "CREATE PROCEDURE P_NEW RETURNS(R INTEGER)\r\n AS\r\n BEGIN SUSPEND; END\r\n");
    EXPECT_TRUE(p->RestoreBody());
    EXPECT_TRUE(p->ObjCreated());
}

TEST_F(CascadeTest, ProcedureTheTargetHasIsLeftToTheProcedureSteps) {
    TPrcData* p = Procedure(db.Master, "P", "AS BEGIN EXIT; END");
    TViwData* v = View(db.Master, "V", "SELECT 1 FROM P");
    db.Master.LinkDepend(v, p, {});
    Pair(p, Procedure(db.Target, "P", "AS BEGIN EXIT; END"));
    db.InitCreatedFlags();
    // The flag is cleared by hand to stand for a drop earlier in the script.
    p->SetObjCreated(false);  // dropped earlier in the script

    v->CreateDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"create V"}));
    // The cascade creates nothing for P and sets no restore mark.
    EXPECT_FALSE(p->RestoreBody());
}

TEST_F(CascadeTest, ViewIsDroppedOnceAndEvenThroughAnInactiveLink) {
    TTblData* t = Table(db.Target, "T", {"A", "B"});
    TViwData* v = View(db.Target, "V", "SELECT A, B FROM T");
    db.Target.LinkDepend(v, t, "A");
    db.Target.LinkDepend(v, t, "B");
    db.InitCreatedFlags();
    // The link through A is inactive, yet dropping A still drops V.
    for (const auto& link : t->Flds.Find("A")->UseIn()) link->Active = false;  // consumed earlier

    t->Flds.Find("A")->DropDependDef();
    t->Flds.Find("B")->DropDependDef();

    // Dropping B finds V already gone and drops it no second time.
    EXPECT_EQ(db.Steps(), (Steps{"drop V", "drop A", "drop B"}));
}

TEST_F(CascadeTest, TriggerIsKeptWithAnEmptyBodyAndAGrantIsMarkedForRegranting) {
    TTblData* t = Table(db.Target, "T", {"ID", "C"});
    TTrgData* trg = File<TTrgData>(db.Target, "T_BI");
    trg->SetBody("AS BEGIN NEW.C = 1; END");
    // The master's trigger has the same body: only its restore mark brings the body back.
    TTrgData* masterTrg = File<TTrgData>(db.Master, "T_BI");
    masterTrg->SetBody("AS BEGIN NEW.C = 1; END");
    Pair(masterTrg, trg);
    // File creates the grant with an empty name; its object, user and privilege are then set by
    // hand.
    TGntData* grant = File<TGntData>(db.Target, "");
    grant->GntObjName = "T";
    grant->GntObjType = dboTable;
    grant->User = "U";
    grant->Privilege = {gntSelect};
    db.Target.LinkDepend(trg, t, "C");
    db.Target.LinkDepend(grant, t, "C");
    db.InitCreatedFlags();

    TFldData* c = t->Flds.Find("C");
    c->DropDependDef();
    // Dropped again with its links re-armed: an empty trigger body is not emptied a second time.
    c->SetObjCreated(true);
    for (const auto& link : c->UseIn()) link->Active = true;
    c->DropDependDef();

    // The trigger is emptied once and kept. The second drop of C finds its body already empty.
    EXPECT_EQ(db.Steps(), (Steps{"empty T_BI", "drop C", "drop C"}));
    EXPECT_EQ(db.TextOf(0), "ALTER TRIGGER T_BI\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END\r\n");
    EXPECT_EQ(db.Exec.Statement(0)->Typ, stTrigger);
    EXPECT_EQ(db.Exec.Statement(0)->Operation, odbEmpty);
    EXPECT_TRUE(trg->ObjCreated());
    EXPECT_TRUE(masterTrg->RestoreBody()) << "the master's trigger gets its full body back later";
    EXPECT_TRUE(trg->RestoreBody()) << "the flag is shared with the twin";
    // Once its body is emptied, each link the trigger holds is inactive.
    for (const auto& link : trg->UseOf()) EXPECT_FALSE(link->Active) << "the empty body uses nothing";
    // The grant on the column's table is marked as not created.
    EXPECT_FALSE(grant->ObjCreated());
}

TEST_F(CascadeTest, DroppingAProcedureEmptiesCallersAndDropsTheViewsOverIt) {
    TPrcData* callee = Procedure(db.Target, "P_CALLEE", "AS BEGIN SUSPEND; END", true);
    TPrcData* caller = Procedure(db.Target, "P_CALLER", "AS BEGIN EXECUTE PROCEDURE P_CALLEE; END");
    TViwData* v = View(db.Target, "V_OVER", "SELECT R FROM P_CALLEE");
    db.Target.LinkDepend(caller, callee, {});
    db.Target.LinkDepend(v, callee, {});
    db.InitCreatedFlags();

    callee->DropDependDef();

    // The caller is only emptied, while the view over the callee is dropped, both before the
    // callee itself.
    EXPECT_EQ(db.Steps(), (Steps{"empty P_CALLER", "drop V_OVER", "drop P_CALLEE"}));
    EXPECT_TRUE(caller->ObjCreated());
}

TEST_F(CascadeTest, MutuallyDependentViewsEndTheCascade) {
    TViwData* a = View(db.Target, "VA", "SELECT * FROM VB");
    TViwData* b = View(db.Target, "VB", "SELECT * FROM VA");
    db.Target.LinkDepend(a, b, {});
    db.Target.LinkDepend(b, a, {});
    db.InitCreatedFlags();

    a->DropDependDef();

    // The cycle ends: VB is dropped once, and VA follows without going round again.
    EXPECT_EQ(db.Steps(), (Steps{"drop VB", "drop VA"}));
}

TEST_F(CascadeTest, NewProcedureIsCreatedWithItsDescriptionsWhenDescriptionsAreCompared) {
    TPrcData* p = Procedure(db.Master, "P", "AS BEGIN SUSPEND; END", true);
    p->SetDescription("Totals");
    p->Returns.Objects(0)->SetDescription("The total");
    db.InitCreatedFlags();

    p->CreateDependDef();
    // With descriptions compared, two more statements follow the create, one for the procedure and
    // one for its return parameter R. The parameter's statement carries OwnName P.
    EXPECT_EQ(db.Steps(), (Steps{"create P", "other P", "other R"}));
    EXPECT_EQ(db.Exec.Statement(2)->OwnName, "P");

    // The script is cleared and P is marked as not created again, so the second create has work to
    // do.
    db.Exec.Clear();
    db.Master.CompareObjects.Exclude(coDescription);
    p->SetObjCreated(false);
    p->CreateDependDef();
    EXPECT_EQ(db.Steps(), (Steps{"create P"}));
}

// A new computed column needs the table it reads from; that table is created without its own
// computed columns, unless the new column reads one of them, and the setting is put back after.
TEST(CascadeCreateTest, ComputedColumnCreatesTheTableItReadsWithoutItsComputedColumns) {
    for (const bool readsComputedColumn : {false, true}) {
        TComparePair db;
        TShownTable* b = ShownTable(db.Master, "B", {"X"}, {"BC"});
        // AC reads table B, and in the second pass also B's computed column BC.
        TShownTable* a = ShownTable(db.Master, "A", {"ID"}, {"AC"});
        TFldData* ac = a->Flds.Find("AC");
        db.Master.LinkDepend(ac, b, {});
        if (readsComputedColumn) db.Master.LinkDepend(ac, b, "BC");
        db.InitCreatedFlags();
        // AC is marked as not created, so its own creation is what the cascade produces.
        ac->SetObjCreated(false);

        ac->CreateDependDef();

        ASSERT_EQ(db.Steps(), (Steps{"create B", "create AC"})) << readsComputedColumn;
        // The table comes first with no comment before it. It leaves out its computed columns only
        // when AC does not read BC.
        EXPECT_EQ(db.TextOf(0), readsComputedColumn ? "CREATE TABLE B\r\n" : "CREATE TABLE B (without computed columns)\r\n");
        const TStatement* added = db.Exec.Statement(db.Exec.StatementsCount() - 1);
        EXPECT_EQ(added->ObjName, "AC");
        EXPECT_EQ(added->OwnName, "A");
        // The skip setting is put back on B once its creation is written.
        EXPECT_FALSE(b->SkipComputedDef()) << "put back";
        EXPECT_TRUE(ac->ObjCreated());
    }
}

// The base rule for an object that is a table; the real table kind replaces its DoBeforeCreate with
// its columns' flags, so a kind that keeps the base behaviour stands in for it here.
class TBaseRuleTable : public TShownTable {
public:
    using TShownTable::TShownTable;
    // This calls the base rule directly and skips the table kind's own override.
    void DoBeforeCreate() override { TDbObj::DoBeforeCreate(); }
};

TEST_F(CascadeTest, TableCreatesTheTablesItNeedsFirstButNotItself) {
    auto owned = std::make_unique<TBaseRuleTable>(&db.Master);
    owned->SetObjName("A");
    TTblData* a = db.Master.AddObj(std::move(owned));
    ShownTable(db.Master, "B", {"ID"});
    db.Master.LinkDepend(a, db.Master.GetTable("B"), {});
    // The self-link does not make A create itself before itself.
    db.Master.LinkDepend(a, a, {});  // a key that references its own table
    db.InitCreatedFlags();

    a->CreateDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"create B", "create A"}));
    // After creation, every link A uses is inactive, including the one to itself.
    for (const auto& link : a->UseOf()) EXPECT_FALSE(link->Active);
}

TEST_F(CascadeTest, TriggerCreatesTheViewItUsesAndRecordsTheBodyItWasCreatedWith) {
    TViwData* v = View(db.Master, "V", "SELECT 1 X FROM RDB$DATABASE");
    TShownTrigger* trg = File<TShownTrigger>(db.Master, "TR");
    trg->SetBody("AS BEGIN END");
    db.Master.LinkDepend(trg, v, {});
    TPrcData* user = Procedure(db.Master, "P_USER", "AS BEGIN EXIT; END");
    // P_USER uses the trigger but is not created by the trigger's cascade.
    db.Master.LinkDepend(user, trg, {});
    db.InitCreatedFlags();

    trg->CreateDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"create V", "create TR"}));
    // The view is announced by its creation comment, so the trigger is the third statement.
    EXPECT_EQ(db.Exec.Statement(2)->Typ, stTrigger);
    EXPECT_EQ(db.TextOf(2), "CREATE TRIGGER TR\r\nAS BEGIN END\r\n");
    // The trigger's link to the view stays active, while the procedure's link into the trigger
    // becomes inactive.
    EXPECT_TRUE(trg->UseOf().Items(0)->Active) << "a trigger's link to a view stays active";
    EXPECT_EQ(trg->CreateBody, "AS BEGIN END");
    EXPECT_FALSE(trg->UseIn().Items(0)->Active);
    EXPECT_TRUE(trg->ObjCreated());
    EXPECT_TRUE(v->ObjCreated());
}

TEST_F(CascadeTest, DroppingAViewDropsTheComputedColumnsThatReadIt) {
    TShownTable* t = ShownTable(db.Target, "T", {"ID"}, {"C"});
    TViwData* v = View(db.Target, "V", "SELECT 1 X FROM RDB$DATABASE");
    // Computed column C of T reads view V.
    db.Target.LinkDepend(t->Flds.Find("C"), v, {});
    db.InitCreatedFlags();

    v->DropDependDef();

    EXPECT_EQ(db.Steps(), (Steps{"drop C", "drop V"}));
    // The column's drop carries its table T as owner, and the table itself stays created.
    EXPECT_EQ(db.Exec.Statement(0)->OwnName, "T");
    EXPECT_FALSE(t->Flds.Find("C")->ObjCreated());
    EXPECT_TRUE(t->ObjCreated());
}

// The same cascade against the real server: the statements it generates for a column change
// under views, a procedure and a trigger execute in the order generated (the server refuses to
// drop a column that anything still uses).
TEST_F(CascadeTest, GeneratedColumnChangeExecutesOnTheServer) {
    // The server holds the same schema as the hand-built target below.
    velmora::test::ScratchDatabase server;
    server.Execute("CREATE TABLE T (ID INTEGER, C VARCHAR(10))");
    server.Execute("CREATE VIEW V_BOTTOM AS SELECT C FROM T");
    server.Execute("CREATE VIEW V_MID AS SELECT C FROM V_BOTTOM");
    server.Execute("CREATE VIEW A_TOP AS SELECT C FROM V_MID");
    server.Execute("CREATE PROCEDURE P1 AS DECLARE X VARCHAR(10); BEGIN SELECT FIRST 1 C FROM T INTO :X; END");
    server.Execute("CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.C = 'x'; END");

    BuildViewChainOnBothSides();
    TPrcData* p1 = Procedure(db.Target, "P1", "AS DECLARE X VARCHAR(10); BEGIN SELECT FIRST 1 C FROM T INTO :X; END");
    // P1 and T_BI exist only in the target model, each linked to column C of T.
    db.Target.LinkDepend(p1, db.Target.GetTable("T"), "C");
    TTrgData* trg = File<TTrgData>(db.Target, "T_BI");
    trg->SetBody("AS BEGIN NEW.C = 'x'; END");
    db.Target.LinkDepend(trg, db.Target.GetTable("T"), "C");
    db.InitCreatedFlags();

    ChangeColumnC();

    // The procedure and the trigger are emptied, not dropped, and both are emptied before the drop
    // of C.
    ASSERT_EQ(db.Steps(), (Steps{"empty P1", "drop A_TOP", "drop V_MID", "drop V_BOTTOM", "empty T_BI", "drop C",
                                 "create C", "create V_BOTTOM", "create V_MID", "create A_TOP"}));
    for (int i = 0; i < db.Exec.StatementsCount(); ++i) {
        const TStatement* st = db.Exec.Statement(i);
        // Comments are skipped; every other statement runs on the server in the order generated.
        if (st->Typ == stComment) continue;
        EXPECT_NO_THROW(server.Execute(st->TextStr())) << st->TextStr();
    }
    // After the script, the table takes a row with the emptied trigger in place.
    EXPECT_NO_THROW(server.Execute("INSERT INTO T (ID, C) VALUES (1, 2)"));
}

}  // namespace
