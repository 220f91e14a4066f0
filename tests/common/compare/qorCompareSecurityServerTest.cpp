// Triggers, generators, exceptions, roles, grants and collations compared by the comparer over
// structures built by hand as the catalogue fills them (mirroring two scratch databases), the
// script executed on the target by the engine's executor, and Firebird's own extract of master and
// target compared afterwards.
#include "IsqlExtract.h"
#include "qorSecurityTestKit.h"

#include "IBTestAttachment.h"
#include "qorComp_Clt.h"
#include "qorComp_Exc.h"
#include "qorComp_Rol.h"
#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBSQLExec.h"
#include "qorKindsTestKit.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Lines = std::vector<std::string>;

namespace {

// TR_DDL's type on the target, matching its AFTER DROP TABLE event in CreateDatabase.
constexpr std::int64_t kAfterDropTable = 16384 + 1 + 8;
// TR_DDL's type on the master, matching its AFTER ANY DDL STATEMENT event.
constexpr std::int64_t kAfterAnyDDLStatement = 9223372036854767615;

// ---- the two databases ----

const char* const kCommonSql[] = {
    "CREATE TABLE T (ID INTEGER, N VARCHAR(20))",
    "CREATE TABLE LOG (ID INTEGER, MSG VARCHAR(100))",
    "CREATE VIEW V_T AS SELECT ID, N FROM T",
    "CREATE SEQUENCE G_T",
    "CREATE PROCEDURE P_CHECK (A INTEGER) AS BEGIN IF (A < 0) THEN EXCEPTION E_MSG; END",
    "CREATE PROCEDURE P_LOG (A INTEGER) AS BEGIN INSERT INTO LOG (ID, MSG) VALUES (:A, 'updated'); END",
    "CREATE TRIGGER T_AU FOR T AFTER UPDATE POSITION __AU_POSITION__ AS BEGIN EXECUTE PROCEDURE P_LOG(NEW.ID); END",
    "CREATE TRIGGER T_AD FOR T __AD_ACTIVE__ AFTER DELETE AS BEGIN DELETE FROM LOG WHERE ID = OLD.ID; END",
    "CREATE TRIGGER T_BU FOR T BEFORE __BU_EVENT__ AS BEGIN NEW.N = UPPER(NEW.N); END",
    "CREATE TRIGGER TR_DDL AFTER __DDL_EVENT__ AS BEGIN END",
    "CREATE ROLE R_SAME",
    "GRANT SELECT ON T TO U1",
    "GRANT R_SAME TO U2 WITH ADMIN OPTION",
    "GRANT EXECUTE ON PROCEDURE P_LOG TO TRIGGER T_AU",
    "CREATE COLLATION C_SAME FOR UTF8 FROM UNICODE CASE INSENSITIVE",
};

// Objects that only the target database has. Its T_BI uses NEXT VALUE FOR and raises E_OLD, and it
// sets G_T to 41 and G_OLD to 5, values the test later expects to survive the update.
const char* const kTargetSql[] = {
    "CREATE EXCEPTION E_OLD 'gone'",
    "CREATE SEQUENCE G_OLD",
    "CREATE ROLE R_OLD",
    "CREATE COLLATION C_OLD FOR UTF8 FROM UNICODE",
    "CREATE COLLATION C_CHG FOR UTF8 FROM UNICODE CASE INSENSITIVE 'NUMERIC-SORT=1'",
    ("CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR G_T; "
     "IF (NEW.N = '') THEN EXCEPTION E_OLD; END"),
    "CREATE TRIGGER T_OLD FOR T AFTER INSERT AS BEGIN END",
    "CREATE TRIGGER V_T_BI FOR V_T BEFORE INSERT AS BEGIN INSERT INTO T (ID, N) VALUES (NEW.ID, NEW.N); END",
    "CREATE TRIGGER TR_COMMIT ON TRANSACTION COMMIT AS BEGIN END",
    "GRANT UPDATE (N) ON T TO U3 WITH GRANT OPTION",
    "GRANT DELETE ON T TO U4 WITH GRANT OPTION",
    "GRANT R_OLD TO U1",
    "GRANT EXECUTE ON PROCEDURE P_LOG TO TRIGGER T_OLD",
    "GRANT USAGE ON SEQUENCE G_OLD TO U1",
    "GRANT USAGE ON EXCEPTION E_OLD TO U1",
    "SET GENERATOR G_T TO 41",
    "SET GENERATOR G_OLD TO 5",
};

// Objects that only the master database has, along with its descriptions. Its T_BI uses GEN_ID
// without raising E_OLD, and it sets G_T to 7 so that generator values differ between the sides.
const char* const kMasterSql[] = {
    "CREATE EXCEPTION E_NEW 'It''s new too'",
    "CREATE SEQUENCE G_NEW",
    "CREATE ROLE R_NEW",
    "CREATE COLLATION C_NEW FOR UTF8 FROM UNICODE CASE INSENSITIVE 'NUMERIC-SORT=1'",
    "CREATE COLLATION C_CHG FOR UTF8 FROM UNICODE CASE INSENSITIVE ACCENT INSENSITIVE",
    "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_T, 1); END",
    "CREATE TRIGGER T_NEW FOR T AFTER INSERT POSITION 2 AS BEGIN EXECUTE PROCEDURE P_CHECK(NEW.ID); END",
    "CREATE TRIGGER TR_CONNECT ON CONNECT AS BEGIN END",
    "GRANT DELETE ON T TO U4",
    "GRANT EXECUTE ON PROCEDURE P_CHECK TO TRIGGER T_NEW",
    "GRANT USAGE ON EXCEPTION E_NEW TO U1",
    "GRANT USAGE ON SEQUENCE G_NEW TO ROLE R_NEW",
    "GRANT SELECT ON T TO ROLE R_NEW",
    "GRANT R_NEW TO U5",
    "COMMENT ON EXCEPTION E_MSG IS 'raised by P_CHECK'",
    "COMMENT ON SEQUENCE G_T IS 'keys of T'",
    "COMMENT ON ROLE R_SAME IS 'clerks'",
    "COMMENT ON TRIGGER T_BI IS 'fills the key'",
    "SET GENERATOR G_T TO 7",
};

// Replaces only the first occurrence and returns the text unchanged when aWhat is absent. Each
// placeholder appears at most once per common statement.
std::string Replace(std::string aText, const std::string& aWhat, const std::string& aWith) {
    if (const std::size_t at = aText.find(aWhat); at != std::string::npos) aText.replace(at, aWhat.size(), aWith);
    return aText;
}

void CreateDatabase(const velmora::test::ScratchDatabase& aDb, bool aMaster) {
    // E_MSG is created before the common statements because P_CHECK raises it. The message differs
    // per side, and the quote is doubled inside the SQL literal.
    aDb.Execute(aMaster ? "CREATE EXCEPTION E_MSG 'It''s new'" : "CREATE EXCEPTION E_MSG 'old'");
    for (std::string sql : kCommonSql) {
        // The placeholders give the common triggers their differences. For example, T_AU's
        // position is 5 on the master and 0 on the target, and T_AD is inactive only on the
        // master.
        sql = Replace(sql, "__AU_POSITION__", aMaster ? "5" : "0");
        sql = Replace(sql, "__AD_ACTIVE__", aMaster ? "INACTIVE" : "ACTIVE");
        sql = Replace(sql, "__BU_EVENT__", aMaster ? "INSERT OR UPDATE" : "UPDATE");
        sql = Replace(sql, "__DDL_EVENT__", aMaster ? "ANY DDL STATEMENT" : "DROP TABLE");
        aDb.Execute(sql);
    }
    // Both arrays are copied into vectors so that one loop can take either side's list.
    for (const char* sql : aMaster ? std::vector<const char*>(std::begin(kMasterSql), std::end(kMasterSql))
                                   : std::vector<const char*>(std::begin(kTargetSql), std::end(kTargetSql)))
        aDb.Execute(sql);
    // The row with ID 1 exists on both sides. The test later updates it to fire T_AU and checks it
    // in T's contents.
    aDb.Execute("INSERT INTO T (ID, N) VALUES (1, 'a')");
}

// ---- the same, as the catalogue fills the structures ----

TTrgData* CatalogueTrigger(TObjs& aObjs, const std::string& aName, const std::string& aOwner, std::int64_t aTyp,
                           const std::string& aBody, int aPosition = 0, bool aActive = true) {
    // Builds a trigger as the catalogue reads it. SourceBody receives the same text as Body.
    TTrgData* trg = testkit::Trigger(aObjs, aName, aOwner, aTyp, aBody);
    trg->SourceBody = trg->Body();
    trg->Position = aPosition;
    trg->Active = aActive;
    // EventType is filled in only for the two database trigger types used here. Other triggers
    // keep the default.
    if (aTyp == 8192) trg->EventType = "CONNECT";
    if (aTyp == 8195) trg->EventType = "TRANSACTION COMMIT";
    return trg;
}

// Mirrors CREATE COLLATION ... FOR UTF8 FROM UNICODE, which pads spaces because no NO PAD is
// given. Case and accent sensitivity follow the CASE and ACCENT INSENSITIVE clauses.
TCltData* Collation(TObjs& aObjs, const std::string& aName, bool aCaseSensitive, bool aAccentSensitive,
                    const std::string& aAttributes = {}) {
    TCltData* clt = File<TCltData>(aObjs, aName);
    clt->Charset = "UTF8";
    clt->BaseCollation = "UNICODE";
    clt->PadSpace = true;
    clt->CaseSensitive = aCaseSensitive;
    clt->AccentSensitive = aAccentSensitive;
    clt->Attributes = aAttributes;
    return clt;
}

// Files an object and sets its description. An empty description stands for an object that
// CreateDatabase gives no COMMENT ON.
template <typename T>
T* Named(TObjs& aObjs, const std::string& aName, const std::string& aDescription = {}) {
    T* obj = File<T>(aObjs, aName);
    obj->SetDescription(aDescription);
    return obj;
}

TExcData* Exception(TObjs& aObjs, const std::string& aName, const std::string& aMsg, const std::string& aDescription = {}) {
    auto* exc = Named<TExcData>(aObjs, aName, aDescription);
    exc->Msg = aMsg;
    return exc;
}

// Builds the same objects as CreateDatabase for one side, in catalogue form. Differences follow
// aMaster, and each LinkDepend records a use that the SQL bodies contain.
void Build(TObjs& aObjs, bool aMaster) {
    TTblData* t = Table(aObjs, "T", {"ID", "N"});
    Table(aObjs, "LOG", {"ID", "MSG"});
    TViwData* v = View(aObjs, "V_T", "SELECT ID, N FROM T");
    aObjs.LinkDepend(v, t, "ID");
    TGnrData* g = Named<TGnrData>(aObjs, "G_T", aMaster ? "keys of T" : "");
    // The message is stored unescaped, "It's new", while the SQL doubles the quote.
    TExcData* eMsg = Exception(aObjs, "E_MSG", aMaster ? "It's new" : "old", aMaster ? "raised by P_CHECK" : "");
    TPrcData* check = Procedure(aObjs, "P_CHECK", "BEGIN IF (A < 0) THEN EXCEPTION E_MSG; END");
    TPrcData* log = Procedure(aObjs, "P_LOG", "BEGIN INSERT INTO LOG (ID, MSG) VALUES (:A, 'updated'); END");
    aObjs.LinkDepend(check, eMsg, {});
    TTrgData* au = CatalogueTrigger(aObjs, "T_AU", "T", 4, "AS BEGIN EXECUTE PROCEDURE P_LOG(NEW.ID); END", aMaster ? 5 : 0);
    aObjs.LinkDepend(au, log, {});
    // Active is false only on the master, matching INACTIVE in its SQL.
    CatalogueTrigger(aObjs, "T_AD", "T", 6, "AS BEGIN DELETE FROM LOG WHERE ID = OLD.ID; END", 0, !aMaster);
    // The types are 17 on the master and 3 on the target, matching the INSERT OR UPDATE and UPDATE
    // events CreateDatabase writes for T_BU.
    CatalogueTrigger(aObjs, "T_BU", "T", aMaster ? 17 : 3, "AS BEGIN NEW.N = UPPER(NEW.N); END");
    CatalogueTrigger(aObjs, "TR_DDL", "DATABASE", aMaster ? kAfterAnyDDLStatement : kAfterDropTable, "AS BEGIN END");
    Named<TRolData>(aObjs, "R_SAME", aMaster ? "clerks" : "");
    Grant(aObjs, {gntSelect}, "T", dboTable, "U1");
    // The catalogue holds the admin option as 2; a script states it as 1.
    Grant(aObjs, {}, "R_SAME", dboRole, "U2", dboUser, aMaster ? 1 : 2);
    Grant(aObjs, {gntExecute}, "P_LOG", dboProcedure, "T_AU", dboTrigger);
    // The server adds the library's version to an ICU collation's attributes on its own.
    Collation(aObjs, "C_SAME", false, true, aMaster ? "COLL-VERSION=58.0.6.48" : "");

    if (aMaster) {
        Exception(aObjs, "E_NEW", "It's new too");
        Named<TGnrData>(aObjs, "G_NEW");
        Named<TRolData>(aObjs, "R_NEW");
        Collation(aObjs, "C_NEW", false, true, "COLL-VERSION=153.120;NUMERIC-SORT=1");
        Collation(aObjs, "C_CHG", false, false);
        // The master's T_BI uses G_T and carries the description that COMMENT ON TRIGGER gives it
        // in kMasterSql.
        TTrgData* bi = CatalogueTrigger(aObjs, "T_BI", "T", 1, "AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_T, 1); END");
        bi->SetDescription("fills the key");
        aObjs.LinkDepend(bi, g, {});
        TTrgData* created = CatalogueTrigger(aObjs, "T_NEW", "T", 2, "AS BEGIN EXECUTE PROCEDURE P_CHECK(NEW.ID); END", 2);
        aObjs.LinkDepend(created, check, {});
        CatalogueTrigger(aObjs, "TR_CONNECT", "DATABASE", 8192, "AS BEGIN END");
        Grant(aObjs, {gntDelete}, "T", dboTable, "U4");
        Grant(aObjs, {gntExecute}, "P_CHECK", dboProcedure, "T_NEW", dboTrigger);
        Grant(aObjs, {gntUsageOn}, "E_NEW", dboException, "U1");
        Grant(aObjs, {gntUsageOn}, "G_NEW", dboGenerator, "R_NEW", dboRole);
        Grant(aObjs, {gntSelect}, "T", dboTable, "R_NEW", dboRole);
        Grant(aObjs, {}, "R_NEW", dboRole, "U5");
    } else {
        TExcData* gone = Exception(aObjs, "E_OLD", "gone");
        Named<TGnrData>(aObjs, "G_OLD");
        Named<TRolData>(aObjs, "R_OLD");
        Collation(aObjs, "C_OLD", true, true);
        Collation(aObjs, "C_CHG", false, true, "NUMERIC-SORT=1");
        // The target's T_BI uses both G_T and E_OLD. The master lacks E_OLD, so the exception is
        // dropped while this trigger changes.
        TTrgData* bi = CatalogueTrigger(aObjs, "T_BI", "T", 1,
                               "AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR G_T; IF (NEW.N = '') THEN EXCEPTION E_OLD; END");
        aObjs.LinkDepend(bi, g, {});
        aObjs.LinkDepend(bi, gone, {});
        CatalogueTrigger(aObjs, "T_OLD", "T", 2, "AS BEGIN END");
        // V_T_BI is owned by the view, not the table, and exists only on the target.
        CatalogueTrigger(aObjs, "V_T_BI", "V_T", 1, "AS BEGIN INSERT INTO T (ID, N) VALUES (NEW.ID, NEW.N); END");
        CatalogueTrigger(aObjs, "TR_COMMIT", "DATABASE", 8195, "AS BEGIN END");
        Grant(aObjs, {gntUpdate}, "T", dboTable, "U3", dboUser, 1, {"N"});
        Grant(aObjs, {gntDelete}, "T", dboTable, "U4", dboUser, 1);
        Grant(aObjs, {}, "R_OLD", dboRole, "U1");
        Grant(aObjs, {gntExecute}, "P_LOG", dboProcedure, "T_OLD", dboTrigger);
        Grant(aObjs, {gntUsageOn}, "G_OLD", dboGenerator, "U1");
        Grant(aObjs, {gntUsageOn}, "E_OLD", dboException, "U1");
    }
}

// Both sides are set up as a dialect 3 Firebird 3.0 database with ODS 12, and descriptions are
// written as COMMENT ON statements.
void ConfigureStructure(TDBStructure& aStructure) {
    aStructure.SetDatabaseType(dbInterBase);
    TObjs& objs = *aStructure.Metadata();
    objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
    objs.IBServerOptions.SQLDialect = 3;
    objs.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 12;
    objs.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;
}

// Matches a whole trimmed statement exactly, unlike kindskit::Contains, which searches the script
// for a substring.
bool Has(const Lines& aLines, const std::string& aText) {
    return std::find(aLines.begin(), aLines.end(), aText) != aLines.end();
}

// One comparison of hand-built structures whose target mirrors aTargetDb: the statements it
// wrote, the script as shown (the CONNECT statement's password hidden), and its execution.
struct TSecurityUpdate {
    // Filled by CompareDatabases with the script's statements, and later runs them on the target.
    TIBSQLExec Exec;
    TDBComparer Comparer;
    // Error messages from both the executor and the comparer. RunOn expects this to stay empty.
    Lines Errors;
    // Trimmed texts of the statements tied to an object, the ones Has checks.
    Lines Statements;
    // Display texts of all statements, including those with no object type.
    std::string Script;

    TSecurityUpdate(TDBStructure& aMaster, TDBStructure& aTarget, const velmora::test::ScratchDatabase& aTargetDb,
                    TCmpObjSetType aKinds) {
        // The target's connection options supply the database and credentials that the script
        // connects with.
        TConnectionOptions& connection = aTarget.Metadata()->ConnectionOptions;
        connection.DatabaseName = aTargetDb.ConnectionString();
        connection.UserName = velmora::test::TestCredentials().user;
        connection.Password = velmora::test::TestCredentials().password;
        // The error handlers capture this, so the object must not be copied or moved after
        // construction.
        Exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Comparer.SetDBStructureMaster(&aMaster);
        Comparer.SetDBStructureTarget(&aTarget);
        Comparer.SetSQLExec(&Exec);
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Comparer.CompareObjects = aKinds;
        Comparer.IBCompareOptions().UpdateDescriptionMode = udComment;
        // The structures, executor and options are all set before this call, because the
        // comparison writes its statements into Exec.
        Comparer.CompareDatabases();
        for (int i = 0; i < Exec.StatementsCount(); ++i) {
            const TStatement* st = Exec.Statement(i);
            Script += st->DisplayText();
            if (st->ObjType != dboUnknown) Statements.push_back(qorTrim(st->TextStr()));
        }
    }

    // Executes the script on the target with the engine's executor.
    void RunOn(const velmora::test::ScratchDatabase& aTargetDb) {
        // connectionIBX and the attachment are local, so Exec is detached from them before they
        // are destroyed at the end of RunOn.
        auto attachment = velmora::test::NewAttachment(aTargetDb.ConnectionString());
        TQORConnectionIBX connectionIBX;
        connectionIBX.SetDatabase(attachment.get());
        Exec.SetQORConnection(&connectionIBX);
        EXPECT_TRUE(Exec.ExecuteScript()) << Script;
        EXPECT_EQ(Errors, Lines{}) << Script;
        Exec.SetQORConnection(nullptr);
        connectionIBX.SetDatabase(nullptr);
    }
};

TEST(CompareSecurityServer, EveryKindIsAddedDroppedAndChangedAndTheTargetMatchesItsMaster) {
    velmora::test::ScratchDatabase masterDb;
    velmora::test::ScratchDatabase targetDb;
    CreateDatabase(masterDb, true);
    CreateDatabase(targetDb, false);
    // The target's generator values are checked before the update so that the later checks can
    // show they were kept.
    const Lines targetValues = kindskit::Rows(targetDb, "SELECT GEN_ID(G_T, 0), GEN_ID(G_OLD, 0) FROM RDB$DATABASE");
    ASSERT_EQ(targetValues, Lines{"41|5"});

    TDBStructure master, target;
    ConfigureStructure(master);
    ConfigureStructure(target);
    Build(*master.Metadata(), true);
    Build(*target.Metadata(), false);
    // Triggers, generators, exceptions, roles, the grant kinds and descriptions are compared,
    // while tables, views and procedures are not.
    TSecurityUpdate update(master, target, targetDb,
                           {coTrigger, coGenerator, coException, coRole, coGrant, coRoleGrant, coUserGrant, coObjGrant, coDescription});
    const Lines& statements = update.Statements;
    const std::string& script = update.Script;

    // The grants: unchanged ones (the admin option among them) give nothing; an option the
    // master lacks goes alone where the master still grants the privilege, whole where it does not.
    EXPECT_FALSE(kindskit::Contains(script, "R_SAME TO U2")) << script;
    EXPECT_FALSE(kindskit::Contains(script, "ON T TO U1")) << script;
    EXPECT_TRUE(Has(statements, "REVOKE UPDATE (N) ON T FROM U3")) << script;
    EXPECT_TRUE(Has(statements, "REVOKE GRANT OPTION FOR DELETE ON T FROM U4")) << script;
    EXPECT_TRUE(Has(statements, "GRANT EXECUTE ON PROCEDURE P_LOG TO TRIGGER T_AU")) << "granted again after re-creation\n" << script;
    // The exception raised by a procedure changes in place; the collation that differs only in
    // the server's version attribute is left alone; no generator value is set.
    EXPECT_TRUE(Has(statements, "ALTER EXCEPTION E_MSG 'It''s new'")) << script;
    // C_SAME differs only by the COLL-VERSION attribute, and no statement names it.
    EXPECT_FALSE(kindskit::Contains(script, "C_SAME")) << script;
    EXPECT_FALSE(kindskit::Contains(script, "RESTART")) << script;
    EXPECT_FALSE(kindskit::Contains(script, "SET GENERATOR")) << script;

    update.RunOn(targetDb);

    // The customer's generator values are untouched (the master's differ).
    EXPECT_EQ(kindskit::Rows(targetDb, "SELECT GEN_ID(G_T, 0) FROM RDB$DATABASE"), Lines{"41"});
    EXPECT_EQ(kindskit::Rows(masterDb, "SELECT GEN_ID(G_T, 0) FROM RDB$DATABASE"), Lines{"7"});
    EXPECT_EQ(kindskit::Rows(targetDb, "SELECT GEN_ID(G_NEW, 0) FROM RDB$DATABASE"), Lines{"0"});

    // The objects work together on the updated target: the generator fills the key through the
    // trigger, the new trigger calls the procedure that raises the altered exception, the
    // re-created trigger still may execute its procedure.
    targetDb.Execute("INSERT INTO T (N) VALUES ('b')");
    EXPECT_EQ(kindskit::Rows(targetDb, "SELECT ID, N FROM T ORDER BY ID"), (Lines{"1|a", "42|B"}));
    try {
        // An ID of -1 fires T_NEW, which calls P_CHECK, and P_CHECK raises E_MSG with the master's
        // message. Execute reports the failure by throwing std::runtime_error.
        targetDb.Execute("INSERT INTO T (ID, N) VALUES (-1, 'c')");
        ADD_FAILURE() << "the exception was not raised";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(kindskit::Contains(e.what(), "It's new")) << e.what();
    }
    // The update fires T_AU, which calls P_LOG and logs ID 1. The failed insert of -1 left
    // nothing, and P_CHECK(42) raised nothing, so LOG holds one row.
    targetDb.Execute("UPDATE T SET N = 'd' WHERE ID = 1");
    EXPECT_EQ(kindskit::Rows(targetDb, "SELECT ID, MSG FROM LOG"), Lines{"1|updated"});

    // The values differ (they are data); the extracts show the structure alone.
    EXPECT_EQ(velmora::test::IsqlExtract(targetDb), velmora::test::IsqlExtract(masterDb));
}

// A view that is dropped and created again (its columns change) loses on the server the
// privileges granted to it and on it: the master's are granted again.
TEST(CompareSecurityServer, GrantsToAndOnAReCreatedViewAreGrantedAgain) {
    velmora::test::ScratchDatabase masterDb;
    velmora::test::ScratchDatabase targetDb;
    // The two databases differ only in V_T's columns. The master's view has ID and N, the target's
    // has ID alone.
    for (const auto* db : {&masterDb, &targetDb}) {
        const bool isMaster = db == &masterDb;
        db->Execute("CREATE TABLE T (ID INTEGER, N VARCHAR(20))");
        db->Execute(isMaster ? "CREATE VIEW V_T (ID, N) AS SELECT ID, N FROM T" : "CREATE VIEW V_T (ID) AS SELECT ID FROM T");
        db->Execute("GRANT SELECT ON T TO VIEW V_T");
        db->Execute("GRANT SELECT ON V_T TO U1");
        db->Execute("GRANT UPDATE ON V_T TO U2");
        db->Execute("INSERT INTO T (ID, N) VALUES (1, 'a')");
    }

    TDBStructure master, target;
    for (TDBStructure* structure : {&master, &target}) {
        ConfigureStructure(*structure);
        TObjs& objs = *structure->Metadata();
        const bool isMaster = structure == &master;
        TTblData* t = Table(objs, "T", {"ID", "N"});
        TViwData* v = View(objs, "V_T", isMaster ? "SELECT ID, N FROM T" : "SELECT ID FROM T");
        // The view's columns are filed one by one, and each is linked to T through the column of
        // the same name.
        for (const std::string& column : isMaster ? Lines{"ID", "N"} : Lines{"ID"}) {
            auto fld = std::make_unique<TFldData>(&objs, v);
            fld->SetObjName(column);
            fld->OwnName = "V_T";
            v->Flds.Add(std::move(fld));
            objs.LinkDepend(v, t, column);
        }
        // The view is the grantee here, as in GRANT SELECT ON T TO VIEW V_T.
        Grant(objs, {gntSelect}, "T", dboTable, "V_T", dboView);
        // The catalogue files privileges on a view as on any relation.
        Grant(objs, {gntSelect}, "V_T", dboTable, "U1");
        // A script may name the view as such: the grant is written as the server takes it.
        Grant(objs, {gntUpdate}, "V_T", dboView, "U2");
    }
    TSecurityUpdate update(master, target, targetDb, {coView, coGrant, coUserGrant, coObjGrant});
    const Lines& statements = update.Statements;
    const std::string& script = update.Script;
    EXPECT_TRUE(Has(statements, "DROP VIEW V_T")) << script;
    EXPECT_TRUE(Has(statements, "GRANT SELECT ON T TO VIEW V_T")) << script;
    EXPECT_TRUE(Has(statements, "GRANT SELECT ON V_T TO U1")) << script;
    EXPECT_TRUE(Has(statements, "GRANT UPDATE ON V_T TO U2")) << script;
    // The grants that the target loses with the dropped view are only granted again, never revoked
    // first.
    EXPECT_FALSE(kindskit::Contains(script, "REVOKE")) << "nothing is revoked from a view that is gone\n" << script;

    update.RunOn(targetDb);
    // The extracts match only if all three grants are back on the re-created view.
    EXPECT_EQ(IsqlExtract(targetDb), IsqlExtract(masterDb));
}

}  // namespace
