// Texts of generators, exceptions, roles, grants and collations, and the steps' decisions that a
// real database cannot show better than a hand-built pair: kinds not compared, options that only
// look different, triggers that change in one property.
#include "qorKindsTestKit.h"
#include "qorSecurityTestKit.h"

#include "qorComp_Clt.h"
#include "qorComp_Exc.h"
#include "qorComp_Rol.h"
#include "qorComp_Viw.h"
#include "qorCompareSteps.h"
#include "qorStatement.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Lines = std::vector<std::string>;

namespace {

// Names that need it are quoted, and apostrophes in texts are doubled: the exception "E x" is
// quoted, and its message becomes 'It''s wrong'. The generator name G'1 keeps its apostrophe
// inside the double quotes.
TEST(SecurityTexts, GeneratorExceptionAndRoleTexts) {
    TComparePair db;
    auto* exc = File<TExcData>(db.Master, "E x");
    exc->Msg = "It's wrong";
    EXPECT_EQ(exc->Def(), "CREATE EXCEPTION \"E x\" 'It''s wrong'");
    EXPECT_EQ(exc->AlterDef(), "ALTER EXCEPTION \"E x\" 'It''s wrong'");

    auto* gnr = File<TGnrData>(db.Master, "G'1");
    EXPECT_EQ(gnr->Def(), "CREATE GENERATOR \"G'1\"");
    EXPECT_EQ(gnr->DropDef(), "DROP GENERATOR \"G'1\"");
    // Once the master's server version is st_InterBase_6x, the generator's drop text becomes a
    // DELETE from the catalogue behind a comment. The comment shows the quoted identifier, while
    // the string literal doubles the apostrophe ('G''1').
    db.Master.IBServerOptions.SQLServerVersion = st_InterBase_6x;
    EXPECT_EQ(gnr->DropDef(), "/* Drop generator: \"G'1\" */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G''1'");
    // A cache of "0" and a maximum of 27 nines both count as no setting: each No flag is set and
    // each stored string stays empty.
    gnr->SetCache("0");
    gnr->SetMaxValue("999999999999999999999999999");
    EXPECT_TRUE(gnr->NoCache && gnr->Cache.empty() && gnr->NoMaxValue && gnr->MaxValue.empty());

    auto* rol = File<TRolData>(db.Master, "Clerks");
    rol->OwnName = "SYSDBA";
    // The role's key carries the bare name, while Def quotes it. The owner appears only in the
    // comment above CREATE ROLE.
    EXPECT_EQ(rol->ObjKeyDef(), "Role: Clerks");
    EXPECT_EQ(rol->Def(), "/* Role: Clerks, Owner: SYSDBA */\r\nCREATE ROLE \"Clerks\"");
    EXPECT_EQ(rol->DropDef(), "DROP ROLE \"Clerks\"");
}

// Each row pairs a grant with its expected GRANT and REVOKE texts. An option of 1 gives WITH GRANT
// OPTION, and an option of 2 on a role grant gives WITH ADMIN OPTION; all five table privileges
// together collapse to ALL.
TEST(SecurityTexts, GrantTexts) {
    TComparePair db;
    struct Case {
        TGntData* grant;
        const char* def;
        const char* drop;
    } const cases[] = {
        {Grant(db.Master, {gntUpdate}, "T", dboTable, "U", dboUser, 1, {"A", "b"}),
         "GRANT UPDATE (A, \"b\") ON T TO U WITH GRANT OPTION", "REVOKE GRANT OPTION FOR UPDATE (A, \"b\") ON T FROM U"},
        {Grant(db.Master, {gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences}, "T", dboTable, "U2"), "GRANT ALL ON T TO U2",
         "REVOKE ALL ON T FROM U2"},
        {Grant(db.Master, {gntUpdate, gntSelect}, "V", dboView, "U3"), "GRANT SELECT, UPDATE ON V TO U3", "REVOKE SELECT, UPDATE ON V FROM U3"},
        {Grant(db.Master, {gntExecute}, "P", dboProcedure, "TR", dboTrigger), "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR",
         "REVOKE EXECUTE ON PROCEDURE P FROM TRIGGER TR"},
        {Grant(db.Master, {gntUsageOn}, "G", dboGenerator, "R", dboRole), "GRANT USAGE ON SEQUENCE G TO ROLE R",
         "REVOKE USAGE ON SEQUENCE G FROM ROLE R"},
        // The catalogue holds the admin option as 2.
        {Grant(db.Master, {}, "R", dboRole, "U4", dboUser, 2), "GRANT R TO U4 WITH ADMIN OPTION", "REVOKE ADMIN OPTION FOR R FROM U4"},
        {Grant(db.Master, {gntSelect}, "Order", dboTable, "o'neil"), "GRANT SELECT ON \"Order\" TO \"o'neil\"",
         "REVOKE SELECT ON \"Order\" FROM \"o'neil\""},
    };
    // The ASSERT stops a row whose Grant call gave no object before it is dereferenced. The third
    // row passes UPDATE before SELECT but expects SELECT, UPDATE, so the text follows a fixed
    // order and not the order given.
    for (const Case& c : cases) {
        ASSERT_NE(c.grant, nullptr);
        EXPECT_EQ(c.grant->Def(), c.def);
        EXPECT_EQ(c.grant->DropDef(), c.drop);
    }
    // cases[6] is the "Order"/o'neil row. Its key uses the raw names, while Def and DropDef quote
    // both.
    EXPECT_EQ(cases[6].grant->ObjKeyDef(), "GRANT SELECT ON Order TO o'neil") << "keyed without quotes";
}

TEST(SecurityTexts, CollationTextLeavesTheServersVersionAttributeOut) {
    TComparePair db;
    auto* clt = File<TCltData>(db.Master, "UNICODE_CI");
    clt->Charset = "UTF8";
    clt->BaseCollation = "UNICODE";
    clt->PadSpace = true;
    clt->CaseSensitive = false;
    // With no attributes set, the text ends after ACCENT SENSITIVE. Every clause, the last one
    // included, ends in CR LF.
    EXPECT_EQ(clt->Def(), "CREATE COLLATION UNICODE_CI\r\nFOR UTF8\r\nFROM UNICODE\r\nPAD SPACE\r\nCASE INSENSITIVE\r\nACCENT SENSITIVE\r\n");
    clt->Attributes = "COLL-VERSION=153.120;NUMERIC-SORT=1";
    // OwnAttributes drops the COLL-VERSION entry and keeps the rest:
    // "COLL-VERSION=153.120;NUMERIC-SORT=1" becomes "NUMERIC-SORT=1".
    EXPECT_EQ(clt->OwnAttributes(), "NUMERIC-SORT=1");
    // Without a base collation, the FROM clause switches to EXTERNAL('de_DE'), and PadSpace false
    // turns PAD SPACE into NO PAD. The attributes then follow as a quoted last line, holding only
    // the own attributes.
    clt->BaseCollation.clear();
    clt->ExtCollation = "de_DE";
    clt->PadSpace = false;
    EXPECT_EQ(clt->Def(), "CREATE COLLATION UNICODE_CI\r\nFOR UTF8\r\nFROM EXTERNAL('de_DE')\r\nNO PAD\r\nCASE INSENSITIVE\r\n"
                          "ACCENT SENSITIVE\r\n'NUMERIC-SORT=1'\r\n");
}

// ---- the steps, over a hand-built pair ----

// Each statement of the comparer's script as "<name>: <operation>", comments and header left out.
Lines Operations(const kindskit::TKindsCompare& aCmp) {
    // Statements of type stComment, or with object type dboUnknown, are skipped. The name is
    // joined straight to the caption, so the caption itself supplies the ": " seen in the expected
    // lines, as in "G: alter".
    Lines lines;
    for (int i = 0; i < aCmp.Exec.StatementsCount(); ++i) {
        const TStatement* st = aCmp.Exec.Statement(i);
        if (st->ObjType != dboUnknown && st->Typ != stComment) lines.push_back(st->ObjName + qorDbOperationCaption(st->Operation));
    }
    return lines;
}

TEST(SecuritySteps, GrantsOfKindsNotComparedAndOptionsStoredAsTwoGiveNoStatement) {
    kindskit::TKindsCompare cmp;
    Grant(cmp.Master, {gntSelect}, "T", dboTable, "R2", dboRole);
    Grant(cmp.Target, {gntDelete}, "T", dboTable, "R3", dboRole);
    // coRoleGrant is not in the list, so the two grants to roles R2 and R3 are not compared even
    // though they differ.
    cmp.Comparer.CompareObjects = {coGrant, coUserGrant};
    cmp.Compare();
    EXPECT_EQ(Operations(cmp), Lines{});

    kindskit::TKindsCompare all;
    // Master and target hold the same role grant, one with option 1 and the other with option 2.
    // The expected list has no line for it.
    Grant(all.Master, {}, "R", dboRole, "U", dboUser, 1);
    Grant(all.Target, {}, "R", dboRole, "U", dboUser, 2);
    Grant(all.Master, {gntSelect}, "T", dboTable, "R2", dboRole);
    Grant(all.Target, {gntDelete}, "T", dboTable, "R3", dboRole);
    all.Comparer.CompareObjects = {coGrant, coRoleGrant};
    all.Compare();
    // The target-only grant is dropped before the master-only grant is created.
    EXPECT_EQ(Operations(all), (Lines{"GRANT DELETE ON T TO ROLE R3: drop", "GRANT SELECT ON T TO ROLE R2: create"}));
}

// The increment changes in place; the start value only with the current value, the target's:
// it is named as a warning and a comment of the script, never written.
TEST(SecuritySteps, AGeneratorsIncrementIsAlteredAndItsStartValueNamed) {
    kindskit::TKindsCompare cmp;
    TGnrData* master = File<TGnrData>(cmp.Master, "G");
    master->IncrementBy = "10";
    master->StartWith = "500";
    // The target's G keeps its defaults, so it differs from the master's G in both increment and
    // start value.
    File<TGnrData>(cmp.Target, "G");
    cmp.Compare();
    EXPECT_EQ(Operations(cmp), Lines{"G: alter"});
    std::vector<std::string> lines;
    cmp.Exec.GetScript(lines, false);
    const std::string script = qorJoinLines(lines);
    EXPECT_NE(script.find("ALTER SEQUENCE G INCREMENT BY 10"), std::string::npos) << script;
    // The start value is never written as a RESTART: it only shows up in the warning and in its
    // script comment.
    EXPECT_EQ(script.find("RESTART"), std::string::npos) << script;
    // Exactly one warning is expected. The target's unset start value reads as 0 in its text.
    ASSERT_EQ(cmp.Comparer.WrnScript().size(), 1u);
    EXPECT_NE(cmp.Comparer.WrnScript()[0].Text.find("Sequence G: START WITH 500 in the master, 0 in the target"),
              std::string::npos);
    EXPECT_NE(script.find("/* Warning: Sequence G: START WITH 500"), std::string::npos) << script;
    // The master's Def carries both settings, unlike "G'1" in the first test, which has neither.
    EXPECT_EQ(master->Def(), "CREATE GENERATOR G START WITH 500 INCREMENT BY 10");
}

// The what field names the case and, through a "DDL" prefix, picks the trigger kind. The change is
// applied to the master's trigger only, and operations lists the expected script lines.
struct TriggerChange {
    const char* what;
    std::function<void(TTrgData&)> change;
    Lines operations;
};

TEST(SecuritySteps, ATriggerChangedInOnePropertyIsAlteredOrRecreated) {
    const TriggerChange cases[] = {
        {"body", [](TTrgData& t) { t.SetBody("AS BEGIN NEW.ID = 2; END"); }, {"TR: alter"}},
        {"position", [](TTrgData& t) { t.Position = 3; }, {"TR: drop", "TR: create"}},
        {"active flag", [](TTrgData& t) { t.Active = false; }, {"TR: drop", "TR: create"}},
        {"event", [](TTrgData& t) { t.Typ = 17; }, {"TR: drop", "TR: create"}},
        {"DDL event beyond 32 bits", [](TTrgData& t) { t.Typ += std::int64_t{1} << 40; }, {"TR: drop", "TR: create"}},
    };
    for (const TriggerChange& c : cases) {
        // Each case builds a fresh compare, so no case sees the statements or flags of another.
        kindskit::TKindsCompare cmp;
        // rfind(..., 0) == 0 tests for a prefix. The "DDL" case takes type 16384 + 2 on DATABASE,
        // which TriggerTexts reads as BEFORE CREATE TABLE; the others take type 1 on table T.
        const std::int64_t typ = std::string(c.what).rfind("DDL", 0) == 0 ? 16384 + 2 : 1;
        // Table T is added on both sides even for the DDL case, whose trigger does not use it.
        for (TObjs* objs : {&cmp.Master, &cmp.Target}) kindskit::AddTable(*objs, "T", {{"ID", kindskit::Integer()}});
        TTrgData* master = Trigger(cmp.Master, "TR", typ == 1 ? "T" : "DATABASE", typ, "AS BEGIN NEW.ID = 1; END");
        Trigger(cmp.Target, "TR", typ == 1 ? "T" : "DATABASE", typ, "AS BEGIN NEW.ID = 1; END");
        c.change(*master);
        cmp.Comparer.CompareObjects = {coTrigger};
        cmp.Compare();
        // Only a body change is altered in place; position, active flag and event drop and
        // recreate the trigger. The 1 << 40 case shows that bits past 32 of the type count as a
        // difference.
        EXPECT_EQ(Operations(cmp), c.operations) << c.what;
    }
}

TEST(SecuritySteps, ATargetTriggerOnAViewIsEmptiedBeforeItIsDropped) {
    kindskit::TKindsCompare cmp;
    for (TObjs* objs : {&cmp.Master, &cmp.Target}) View(*objs, "V", "SELECT 1 AS ID FROM RDB$DATABASE");
    // The trigger exists only in the target and sits on view V, which both sides have.
    Trigger(cmp.Target, "V_BI", "V", 1, "AS BEGIN END");
    cmp.Comparer.CompareObjects = {coTrigger};
    cmp.Compare();
    EXPECT_EQ(Operations(cmp), (Lines{"V_BI: empty before drop", "V_BI: drop"}));
}

TEST(SecuritySteps, AnEmptiedTriggerGetsItsBodyBackEvenWhenTheBodiesWereEqual) {
    kindskit::TKindsCompare cmp;
    kindskit::AddTable(cmp.Master, "T", {{"ID", kindskit::Integer()}});
    kindskit::AddTable(cmp.Target, "T", {{"ID", kindskit::Integer()}});
    // The procedure P named in the body exists on neither side; only the trigger is compared.
    Trigger(cmp.Master, "TR", "T", 1, "AS BEGIN EXECUTE PROCEDURE P; END");
    TTrgData* target = Trigger(cmp.Target, "TR", "T", 1, "AS BEGIN EXECUTE PROCEDURE P; END");
    cmp.Comparer.CompareObjects = {coTrigger};
    // The routine steps empty a trigger that calls a changing procedure before the trigger steps.
    cmp.Master.SetSQLExec(&cmp.Exec);
    cmp.Target.SetSQLExec(&cmp.Exec);
    // Pairing comes before AssignEmptyBody, so the restore mark reaches the master through its
    // twin, as the next lines check.
    cmp.Comparer.PairObjects();
    cmp.Comparer.InitCreatedFlags();
    target->AssignEmptyBody();
    TTrgData* master = cmp.Master.GetTrigger("TR");
    ASSERT_TRUE(master->RestoreBody());
    // Two alters are expected: the first empties the body, and the second puts it back even though
    // master and target bodies are equal.
    AlterTriggers(cmp.Comparer);
    EXPECT_EQ(Operations(cmp), (Lines{"TR: alter", "TR: alter"}));
    EXPECT_EQ(cmp.Exec.Statement(cmp.Exec.StatementsCount() - 1)->TextStr(), "ALTER TRIGGER TR\r\nAS BEGIN EXECUTE PROCEDURE P; END\r\n");
    // After AlterTriggers the mark is gone, so a later step will not restore the body a second
    // time.
    EXPECT_FALSE(master->RestoreBody());
}

}  // namespace
