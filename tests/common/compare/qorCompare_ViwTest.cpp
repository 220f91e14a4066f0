// The view steps run in the comparer's order (drop, create, alter, create again): changed views
// and the views over them dropped and re-created in dependency order, triggers on views, grants,
// descriptions; and a change of a column under a chain of views executed on the server.
#include "qorRelationsTestKit.h"

#include "qorCompare_Viw.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Steps = std::vector<std::string>;

namespace {

// A trigger on a table or view whose text the tests can read (the trigger DDL is built elsewhere).
class TTestTrigger : public TTrgData {
public:
    using TTrgData::TTrgData;
    // The trigger text is a fixed BEFORE INSERT header over OwnName(), followed by whatever body
    // is set. This lets the tests compare the empty body written during view re-creation.
    std::string Def() override {
        return "CREATE TRIGGER " + ObjFullName() + " FOR " + QuoteIdent(OwnName()) + " ACTIVE BEFORE INSERT POSITION 0\r\n" + Body();
    }
};

// A column that is added as VARCHAR(20).
class TWideColumn : public TFldData {
public:
    using TFldData::TFldData;
    // The ALTER TABLE names OwnName, so the server test sets it to "T" on every column.
    std::string CreateDef() override { return "ALTER TABLE " + QuoteIdent(OwnName) + " ADD " + ObjFullName() + " VARCHAR(20)"; }
};

TTrgData* TriggerOn(TObjs& aObjs, const std::string& aName, TDbObj* aOwner, const std::string& aBody) {
    // The trigger is added to aObjs and owned by aOwner. The link makes it depend on aOwner, which
    // is why dropping the owner takes the trigger first.
    TTrgData* trg = File<TTestTrigger>(aObjs, aName);
    trg->SetOwnName(aOwner->ObjName());
    trg->SetBody(aBody);
    aObjs.LinkDepend(trg, aOwner, {});
    return trg;
}

class ViewStepsTest : public ::testing::Test {
protected:
    // The view steps in the comparer's order, with what the table steps do in between.
    void Run(const std::function<void()>& aTableSteps = {}) {
        // Run does not call Prepare, so each test calls it before Run. When aTableSteps is empty,
        // nothing happens between the drop and the first create.
        DropViews(db.Master, db.Target, AllCmpObjTypes);
        if (aTableSteps) aTableSteps();
        CreateViews(db.Master, db.Target, AllCmpObjTypes);
        AlterViews(db.Master, db.Target, AllCmpObjTypes);
        CreateViews(db.Master, db.Target, AllCmpObjTypes);
    }
    // T(ID) with V_BASE over it and A_USER over V_BASE on both sides; the names sort against the
    // dependency order.
    void BaseAndUser(const std::string& aMasterBaseBody) {
        for (TObjs* objs : {&db.Master, &db.Target}) {
            TTblData* t = Table(*objs, "T", {"ID"});
            // Only the master's V_BASE takes aMasterBaseBody. Passing "SELECT ID FROM T" makes the
            // two sides' texts equal.
            TViwData* base = View(*objs, "V_BASE", objs == &db.Master ? aMasterBaseBody : "SELECT ID FROM T");
            TViwData* user = View(*objs, "A_USER", "SELECT ID FROM V_BASE");
            // V_BASE depends on T through its ID column, while A_USER depends on V_BASE as a
            // whole.
            objs->LinkDepend(base, t, "ID");
            objs->LinkDepend(user, base, {});
        }
    }

    TRelationsPair db;
};

TEST_F(ViewStepsTest, ChangedViewIsReplacedAndTheViewOverItComesBackAfterIt) {
    BaseAndUser("SELECT ID FROM T WHERE ID > 0");
    db.Prepare();

    Run();

    // A_USER sorts first by name, yet it is dropped before V_BASE and created after it, following
    // the links.
    EXPECT_EQ(db.Steps(), (Steps{"drop A_USER", "drop V_BASE", "create V_BASE", "create A_USER"}));
    EXPECT_EQ(db.Texts(), (Steps{"/* Alter View (Drop, Create)... */\r\n", "/* Drop altered view: V_BASE */\r\n",
                                 "DROP VIEW A_USER\r\n", "DROP VIEW V_BASE\r\n", "/* Create altered view: V_BASE */\r\n",
                                 "/* Create view: V_BASE (ViwData.CreateDependDef) */\r\n",
                                 "CREATE VIEW V_BASE\r\n AS \r\nSELECT ID FROM T WHERE ID > 0\r\n", "/* Create Views... */\r\n",
                                 "/* Create view: A_USER (ViwData.CreateDependDef) */\r\n",
                                 "CREATE VIEW A_USER\r\n AS \r\nSELECT ID FROM V_BASE\r\n", "\r\n"}));
    TViwData* base = db.Master.GetView("V_BASE");
    // After the steps, the target model holds the master's text for V_BASE.
    EXPECT_EQ(db.Target.GetView("V_BASE")->CurrentDefinition(), base->CurrentDefinition());
    for (const auto& link : base->UseIn()) EXPECT_TRUE(link->Active) << "a later change cascades to the user again";
}

TEST_F(ViewStepsTest, ViewToReCreateIsReplacedThoughItsTextIsTheSame) {
    BaseAndUser("SELECT ID FROM T");
    db.Prepare();
    // ReCreate forces replacement even though both texts of V_BASE match.
    db.Master.GetView("V_BASE")->SetReCreate(true);

    Run();

    EXPECT_EQ(db.Steps(), (Steps{"drop A_USER", "drop V_BASE", "create V_BASE", "create A_USER"}));
    EXPECT_EQ(db.TextOf(1), "/* Drop altered view: V_BASE (recreate) */\r\n");
    EXPECT_EQ(db.TextOf(4), "/* Create altered view: V_BASE (recreate) */\r\n");
    // The flag on the target copy is cleared once the view has been replaced.
    EXPECT_FALSE(db.Target.GetView("V_BASE")->ReCreate());
}

TEST_F(ViewStepsTest, NewViewReplacesAChangedViewItReadsBeforeItIsCreated) {
    BaseAndUser("SELECT ID FROM T WHERE ID > 0");
    // A_NEW exists only in the master and reads the changed V_BASE.
    TViwData* added = View(db.Master, "A_NEW", "SELECT ID FROM V_BASE");
    db.Master.LinkDepend(added, db.Master.GetView("V_BASE"), {});
    db.Prepare();

    Run();

    // V_BASE is replaced while A_NEW is being created, so A_NEW follows it directly and the
    // re-created A_USER comes last.
    EXPECT_EQ(db.Steps(), (Steps{"drop A_USER", "drop V_BASE", "create V_BASE", "create A_NEW", "create A_USER"}));
    EXPECT_EQ(db.TextOf(1), "/* Alter view (drop/create): V_BASE for view: A_NEW */\r\n");
    EXPECT_EQ(db.TextOf(2), "/* Alter view (drop): V_BASE for view: A_NEW */\r\n");
    EXPECT_EQ(db.TextOf(5), "/* Alter view (create): V_BASE for view: A_NEW */\r\n");
}

TEST_F(ViewStepsTest, ViewCreatedForTheViewOverItIsNotReplacedAgain) {
    BaseAndUser("SELECT ID FROM T WHERE ID > 0");
    db.Prepare();
    // Both dropped by a cascade before the view steps.
    db.Target.GetView("V_BASE")->DropDependDef();
    // Clearing the executor discards the statements the simulated cascade produced, leaving only
    // the view steps to check.
    db.Exec.Clear();

    Run();

    EXPECT_EQ(db.Steps(), (Steps{"create V_BASE", "create A_USER"}));
}

TEST_F(ViewStepsTest, TriggerOnAViewGoesWithItAndComesBackEmptyForTheTriggerStep) {
    BaseAndUser("SELECT ID FROM T WHERE ID > 0");
    TTrgData* masterTrg = nullptr;
    TTrgData* targetTrg = nullptr;
    for (TObjs* objs : {&db.Master, &db.Target}) {
        // The trigger body is the same on both sides, so the trigger itself does not differ.
        TTrgData* trg = TriggerOn(*objs, "A_USER_BI", objs->GetView("A_USER"), "AS BEGIN NEW.ID = 1; END");
        (objs == &db.Master ? masterTrg : targetTrg) = trg;
    }
    db.Prepare();

    Run();

    // The trigger goes before the view it sits on and comes back after A_USER, with an empty body
    // only.
    EXPECT_EQ(db.Steps(), (Steps{"drop A_USER_BI", "drop A_USER", "drop V_BASE", "create V_BASE", "create A_USER",
                                 "create-empty A_USER_BI"}));
    const std::string emptyDef =
        "CREATE TRIGGER A_USER_BI FOR A_USER ACTIVE BEFORE INSERT POSITION 0\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END";
    // The last text is the closing blank line, so the empty trigger is second from the end.
    EXPECT_EQ(db.Texts()[db.Texts().size() - 2], emptyDef + "\r\n");
    EXPECT_EQ(db.Exec.Statement(db.Exec.StatementsCount() - 2)->Typ, stTrigger);
    // The master trigger is flagged for its body to be restored and is counted as created.
    EXPECT_TRUE(masterTrg->RestoreBody());
    EXPECT_TRUE(masterTrg->ObjCreated());
    EXPECT_EQ(targetTrg->CurrentDefinition(), emptyDef) << "the trigger step sees the difference and restores the body";
}

TEST_F(ViewStepsTest, DroppedViewIsGrantedAgainAndItsUsersAreEmptiedOrDropped) {
    BaseAndUser("SELECT ID FROM T WHERE ID > 0");
    for (TObjs* objs : {&db.Master, &db.Target}) {
        // Each side gets one SELECT grant to PUBLIC on V_BASE, so the grants alone do not differ.
        TGntData* grant = File<TGntData>(*objs, "");
        grant->GntObjName = "V_BASE";
        grant->GntObjType = dboView;
        grant->User = "PUBLIC";
        grant->Privilege = {gntSelect};
    }
    TPrcData* p = Procedure(db.Target, "P_READ", "AS BEGIN EXIT; END");
    // P_READ and CK_T exist only in the target, and both read V_BASE.
    TCtrData* ck = Constraint(db.Target, {.Type = ctCheck, .Name = "CK_T", .Table = "T", .Body = "(ID IN (SELECT ID FROM V_BASE))"});
    db.Target.LinkDepend(p, db.Target.GetView("V_BASE"), {});
    db.Target.LinkDepend(ck, db.Target.GetView("V_BASE"), {});
    db.Prepare();

    Run();

    // The procedure is emptied and kept while the check is dropped, both before A_USER and V_BASE
    // go.
    EXPECT_EQ(db.Steps(), (Steps{"empty P_READ", "drop CK_T", "drop A_USER", "drop V_BASE", "create V_BASE", "create A_USER"}));
    EXPECT_FALSE(db.Master.Gnt.Objects(0)->ObjCreated()) << "the grant step grants it again";
    // P_READ counts as created once it has been emptied.
    EXPECT_TRUE(p->ObjCreated());
}

TEST_F(ViewStepsTest, TargetOnlyViewIsDroppedOnceAndForgetsItsDefinition) {
    TViwData* old = View(db.Target, "V_OLD", "SELECT 1 FROM RDB$DATABASE");
    // V_KEPT is excluded from comparison, so it stays although the master lacks it.
    View(db.Target, "V_KEPT", "SELECT 1 FROM RDB$DATABASE")->CompExclude = true;
    db.Prepare();

    Run();
    // A second drop round adds nothing, because V_OLD is already gone.
    DropViews(db.Master, db.Target, AllCmpObjTypes);

    EXPECT_EQ(db.Texts(), (Steps{"/* Drop View... */\r\n", "DROP VIEW V_OLD\r\n", "\r\n"}));
    EXPECT_EQ(old->CurrentDefinition(), "");
}

TEST_F(ViewStepsTest, ViewsThatDifferOnlyInDescriptionsGetOnlyTheDescriptions) {
    for (TObjs* objs : {&db.Master, &db.Target}) {
        // ViewWith gives the view named fields, so their descriptions can be set per side.
        TViwData* v = ViewWith(*objs, "V", {"ID", "NAME"}, "SELECT ID, NAME FROM T");
        v->SetDescription(objs == &db.Master ? "Current" : "Old");
        v->Flds.Find("NAME")->SetDescription(objs == &db.Master ? "Full name" : "");
        v->Flds.Find("ID")->SetDescription("Key");
    }
    db.Prepare();

    Run();

    // ID carries "Key" on both sides and gets no statement. The view's text and NAME's text
    // differ, so each gets a COMMENT.
    EXPECT_EQ(db.Texts(), (Steps{"COMMENT ON VIEW V IS\r\n'Current'\r\n", "\r\n",
                                 "COMMENT ON COLUMN V.NAME IS\r\n'Full name'\r\n"}));
}

TEST_F(ViewStepsTest, NewViewIsCreatedWithItsDescriptionsWhicheverStepCreatesIt) {
    Table(db.Master, "T", {"ID"});
    TViwData* base = ViewWith(db.Master, "V_BASE", {"ID"}, "SELECT ID FROM T");
    base->SetDescription("Base");
    base->Flds.Find("ID")->SetDescription("Key");
    TViwData* user = View(db.Master, "A_USER", "SELECT ID FROM V_BASE");
    db.Master.LinkDepend(user, base, {});
    db.Prepare();

    Run();

    // V_BASE's descriptions follow its create as "other" steps for the view and its ID field.
    // A_USER has none.
    EXPECT_EQ(db.Steps(), (Steps{"create V_BASE", "other V_BASE", "other ID", "create A_USER"}));
}

// T.C changes under V_BOTTOM, V_MID over it (whose text also changes) and A_TOP over that with a
// trigger; a target-only view goes, a new view with check option and descriptions comes, and a
// view's description changes. Every statement executes in the order generated.
TEST(ViewStepsServerTest, ViewChainOverAChangedColumnIsReplacedInOrderOverData) {
    velmora::test::ScratchDatabase server;
    server.ExecuteAll(
        "CREATE TABLE T (ID INTEGER NOT NULL, C VARCHAR(10));"
        "INSERT INTO T VALUES (1, 'a');"
        "INSERT INTO T VALUES (2, 'b');"
        "CREATE VIEW V_BOTTOM (ID, C) AS SELECT ID, C FROM T;"
        "CREATE VIEW V_MID AS SELECT C FROM V_BOTTOM;"
        "CREATE VIEW A_TOP AS SELECT C FROM V_MID;"
        "CREATE TRIGGER A_TOP_BI FOR A_TOP ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END;"
        "CREATE VIEW V_OLD AS SELECT ID FROM T;"
        "CREATE VIEW V_DESC (ID) AS SELECT ID FROM T");

    TRelationsPair db;
    for (TObjs* objs : {&db.Master, &db.Target}) {
        const bool master = objs == &db.Master;
        // T is built by hand so the master's C can be a TWideColumn while the target's stays a
        // plain test column.
        auto table = std::make_unique<TTblData>(objs);
        table->SetObjName("T");
        for (const char* name : {"ID", "C"}) {
            std::unique_ptr<TFldData> fld;
            if (master && std::string(name) == "C")
                fld = std::make_unique<TWideColumn>(objs, table.get());
            else
                fld = std::make_unique<TTestColumn>(objs, table.get());
            // Each side's T holds an ID column and a C column, in that order.
            fld->SetObjName(name);
            fld->OwnName = "T";
            table->Flds.Add(std::move(fld));
        }
        TTblData* t = objs->AddObj(std::move(table));
        TViwData* bottom = ViewWith(*objs, "V_BOTTOM", {"ID", "C"}, "SELECT ID, C FROM T");
        // The master's V_MID lists ID and C while the target's lists only C, so its text changes
        // too.
        TViwData* mid = master ? ViewWith(*objs, "V_MID", {"ID", "C"}, "SELECT ID, C FROM V_BOTTOM")
                               : View(*objs, "V_MID", "SELECT C FROM V_BOTTOM");
        TViwData* top = View(*objs, "A_TOP", "SELECT C FROM V_MID");
        TriggerOn(*objs, "A_TOP_BI", top, "AS BEGIN END");
        TViwData* described = ViewWith(*objs, "V_DESC", {"ID"}, "SELECT ID FROM T");
        if (master) {
            described->SetDescription("Described");
            described->Flds.Find("ID")->SetDescription("Key column");
            // Only the master has V_NEW, and only the target has V_OLD below.
            TViwData* added = ViewWith(*objs, "V_NEW", {"ID"}, "SELECT ID FROM T\r\nWHERE ID > 0\r\nWITH CHECK OPTION");
            added->SetDescription("New view");
            added->Flds.Find("ID")->SetDescription("Key");
            objs->LinkDepend(added, t, "ID");
        } else {
            objs->LinkDepend(View(*objs, "V_OLD", "SELECT ID FROM T"), t, "ID");
        }
        // V_BOTTOM depends on both columns of T, including the C that changes.
        objs->LinkDepend(bottom, t, "ID");
        objs->LinkDepend(bottom, t, "C");
        objs->LinkDepend(described, t, "ID");
        objs->LinkDepend(mid, bottom, {});
        objs->LinkDepend(top, mid, {});
    }
    db.Prepare();

    DropViews(db.Master, db.Target, AllCmpObjTypes);
    // The table step's change of C: the target's column goes, the master's comes.
    db.Target.GetTableField("T", "C")->DropDependDef();
    db.Master.GetTableField("T", "C")->CreateDependDef();
    CreateViews(db.Master, db.Target, AllCmpObjTypes);
    AlterViews(db.Master, db.Target, AllCmpObjTypes);
    CreateViews(db.Master, db.Target, AllCmpObjTypes);

    // V_BOTTOM's text is the same on both sides, yet it is dropped before C and created after the
    // new C. The trigger returns empty. V_NEW and V_DESC get "other" description steps, and V_DESC
    // gets only those.
    EXPECT_EQ(db.Steps(), (Steps{"drop V_OLD", "drop A_TOP_BI", "drop A_TOP", "drop V_MID", "drop V_BOTTOM", "drop C",
                                 "create C", "create V_BOTTOM", "create V_MID", "create A_TOP", "create-empty A_TOP_BI",
                                 "create V_NEW", "other V_NEW", "other ID", "other V_DESC", "other ID"}));
    ExecuteGenerated(server, db.Exec);

    EXPECT_EQ(Rows(server,
                   "select r.rdb$relation_name, cast(r.rdb$description as varchar(50)), "
                   "(select list(trim(f.rdb$field_name) || '=' || coalesce(cast(f.rdb$description as varchar(50)), '')) from "
                   " (select rdb$field_name, rdb$description from rdb$relation_fields where rdb$relation_name = r.rdb$relation_name "
                   "  order by rdb$field_position) f) "
                   "from rdb$relations r where r.rdb$view_blr is not null and coalesce(r.rdb$system_flag, 0) = 0 order by 1"),
              (Steps{"A_TOP|<null>|C=", "V_BOTTOM|<null>|ID=,C=", "V_DESC|Described|ID=Key column", "V_MID|<null>|ID=,C=",
                     "V_NEW|New view|ID=Key"}));
    // C now holds 20 characters, the master's width.
    EXPECT_EQ(Rows(server, "select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                           "where r.rdb$relation_name = 'T' and r.rdb$field_name = 'C'"),
              Steps{"20"});
    EXPECT_EQ(Rows(server, "select rdb$relation_name from rdb$triggers where rdb$trigger_name = 'A_TOP_BI'"), Steps{"A_TOP"});
    // A_TOP still reads both rows through the re-created chain of views.
    EXPECT_EQ(Rows(server, "select count(*) from A_TOP"), Steps{"2"});
    // 'wide enough, 20' has 15 characters, so it fits the new 20 but would not fit the old 10.
    server.Execute("UPDATE T SET C = 'wide enough, 20' WHERE ID = 1");
    EXPECT_EQ(Rows(server, "select ID, C from V_MID where C is not null"), Steps{"1|wide enough, 20"});
    // V_NEW's WHERE ID > 0 with check option rejects ID 0 and accepts 5.
    EXPECT_THROW(server.Execute("INSERT INTO V_NEW (ID) VALUES (0)"), std::runtime_error) << "WITH CHECK OPTION holds";
    EXPECT_NO_THROW(server.Execute("INSERT INTO V_NEW (ID) VALUES (5)"));
}

}  // namespace
