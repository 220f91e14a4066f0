// The constraint steps: what is dropped and created, in which order, what is left alone; and a
// whole change of keys, foreign keys and checks executed against tables holding data.
#include "qorRelationsTestKit.h"

#include "qorCompare_Ctr.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Steps = std::vector<std::string>;

namespace {

// Run hands kFirstPass to the first CreateConstraints call and kSecondPass to the second.
// NewConstraintCreatesTheTableItNeedsFirst calls only the first of them.
constexpr int kFirstPass = 223;
constexpr int kSecondPass = 32;

class ConstraintStepsTest : public ::testing::Test {
protected:
    // All drops are generated before any create. aCompare narrows which kinds of constraint are
    // compared, as KindsNotComparedAreLeftAloneEvenWhenTheyDiffer shows by excluding foreign keys.
    void Run(TCmpObjSetType aCompare = AllCmpObjTypes) {
        db.Prepare();
        DropConstraints(db.Master, db.Target, aCompare);
        CreateConstraints(db.Master, db.Target, aCompare, kFirstPass);
        CreateConstraints(db.Master, db.Target, aCompare, kSecondPass);
    }
    // The same on both sides.
    void Both(const CtrParts& aParts) {
        // Master and target each get their own object from the same parts, so the pair compares as
        // equal unless another call changes one side.
        Constraint(db.Master, aParts);
        Constraint(db.Target, aParts);
    }
    // Both sides get the same tables M(ID, CODE) and D(ID, M_ID), so only the constraints can
    // differ. The tests that touch only checks or only text skip this call.
    void Tables() {
        for (TObjs* objs : {&db.Master, &db.Target}) {
            Table(*objs, "M", {"ID", "CODE"});
            Table(*objs, "D", {"ID", "M_ID"});
        }
    }

    // db.Exec collects the generated statements that Steps() and Texts() report. Clearing it lets
    // a second round be checked on its own, as later tests do.
    TRelationsPair db;
};

// The catalogue links a foreign key to tables and columns, never to the key it references: the
// key's drop finds the foreign keys by what they reference.
TEST_F(ConstraintStepsTest, ForeignKeyOnAChangedPrimaryKeyIsDroppedFirstAndCreatedAfterIt) {
    Tables();
    // Only the master's PK_M names a descending using index, so PK_M differs between the sides.
    // A_FK references M(ID), the changed key's column. FK_CODE references CODE and is equal on
    // both sides, so it stays.
    Constraint(db.Master, {.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}, .UsingIndex = "IX_M_ID", .UsingDescIndex = true});
    Constraint(db.Target, {.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}});
    Both({.Type = ctFKey, .Name = "A_FK", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"ID"}});
    Both({.Type = ctFKey, .Name = "FK_CODE", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"CODE"}});

    Run();

    EXPECT_EQ(db.Steps(), (Steps{"unknown ", "drop A_FK", "drop PK_M", "create PK_M", "unknown ", "create A_FK"}));
    EXPECT_EQ(db.Texts(), (Steps{"RECONNECT\r\n", "ALTER TABLE D DROP CONSTRAINT A_FK\r\n",
                                 "ALTER TABLE M DROP CONSTRAINT PK_M\r\n", "/* Create Primary Key... */\r\n",
                                 "ALTER TABLE M ADD CONSTRAINT PK_M PRIMARY KEY (ID)\r\nUSING DESC INDEX IX_M_ID\r\n",
                                 "/* Create Foreign Key... */\r\n", "RECONNECT\r\n",
                                 "ALTER TABLE D ADD CONSTRAINT A_FK FOREIGN KEY (M_ID) REFERENCES M (ID)\r\n"}));
}

TEST_F(ConstraintStepsTest, ForeignKeyLinkedToTheKeyItReferencesIsDroppedOnce) {
    Tables();
    // The key and the foreign key both differ: the master widens each of them by the ID column.
    Constraint(db.Master, {.Type = ctUnique, .Name = "UQ_CODE", .Table = "M", .Flds = {"CODE", "ID"}});
    TCtrData* key = Constraint(db.Target, {.Type = ctUnique, .Name = "UQ_CODE", .Table = "M", .Flds = {"CODE"}});
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_CODE", .Table = "D", .Flds = {"M_ID", "ID"}, .RefTable = "M", .RefFlds = {"CODE", "ID"}});
    TCtrData* fk = Constraint(db.Target, {.Type = ctFKey, .Name = "FK_CODE", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"CODE"}});
    // With this link FK_CODE is reachable from its key as well as by what it references. The
    // expected steps still hold a single "drop FK_CODE".
    db.Target.LinkDepend(fk, key, {});  // as a script would link them

    Run();

    EXPECT_EQ(db.Steps(), (Steps{"unknown ", "drop FK_CODE", "drop UQ_CODE", "create UQ_CODE", "unknown ", "create FK_CODE"}));
}

TEST_F(ConstraintStepsTest, UnnamedChecksPairByTextAndADifferentTextIsReplaced) {
    // A check with no Name pairs by its Body. D's "(M_ID > 0)" is the same on both sides and
    // yields nothing.
    Both({.Type = ctCheck, .Table = "D", .Body = "(M_ID > 0)", .SysName = "INTEG_1"});
    Constraint(db.Master, {.Type = ctCheck, .Table = "M", .Body = "(ID > 1)"});
    // M's bodies differ, "(ID > 1)" against "(ID > 0)". The target check is therefore dropped by
    // its SysName INTEG_2, and the master's is added as an unnamed CHECK.
    Constraint(db.Target, {.Type = ctCheck, .Table = "M", .Body = "(ID > 0)", .SysName = "INTEG_2"});

    Run();

    EXPECT_EQ(db.Texts(), (Steps{"ALTER TABLE M DROP CONSTRAINT INTEG_2\r\n", "/* Create Check... */\r\n",
                                 "ALTER TABLE M ADD CHECK(ID > 1)\r\n"}));
}

TEST_F(ConstraintStepsTest, KindsNotComparedAreLeftAloneEvenWhenTheyDiffer) {
    Tables();
    // FK_D differs only in its delete action, and FK_NEW exists only in the master. Both would
    // give steps if foreign keys were compared.
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_D", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .OnDelete = udaCascade});
    Constraint(db.Target, {.Type = ctFKey, .Name = "FK_D", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M"});
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_NEW", .Table = "D", .Flds = {"ID"}, .RefTable = "M"});
    Constraint(db.Master, {.Type = ctCheck, .Name = "CK_D", .Table = "D", .Body = "(ID > 1)"});
    Constraint(db.Target, {.Type = ctCheck, .Name = "CK_D", .Table = "D", .Body = "(ID > 0)"});

    TCmpObjSetType compare = AllCmpObjTypes;
    // With coForeignKey excluded, both foreign keys are left untouched. CK_D, whose body changed,
    // is still dropped and created.
    compare.Exclude(coForeignKey);
    Run(compare);
    EXPECT_EQ(db.Steps(), (Steps{"drop CK_D", "create CK_D"}));

    // Clearing the executor drops the first round's statements. A set of only tables and indices
    // compares no constraint kind, so not even CK_D is touched.
    db.Exec.Clear();
    Run(TCmpObjSetType{coTable, coIndex});
    EXPECT_EQ(db.Steps(), Steps{});
}

TEST_F(ConstraintStepsTest, ActionsAreComparedAsAnOdsEightTargetCanHoldThem) {
    // With the target's ODS major version at 8, FK_D's differing OnDelete gives no step. FK_NEW is
    // written without any action clause although the master asks for a cascade.
    db.Target.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = 8;
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_D", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .OnDelete = udaCascade});
    Constraint(db.Target, {.Type = ctFKey, .Name = "FK_D", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M"});
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_NEW", .Table = "D", .Flds = {"ID"}, .RefTable = "M", .OnDelete = udaCascade});

    Run();

    EXPECT_EQ(db.Steps(), (Steps{"unknown ", "create FK_NEW"}));
    // FK_NEW has no RefFlds, so the REFERENCES clause names only the table M.
    EXPECT_EQ(db.Texts().back(), "ALTER TABLE D ADD CONSTRAINT FK_NEW FOREIGN KEY (ID) REFERENCES M\r\n");
}

// A table whose text the tests can read (the table DDL itself is built elsewhere).
class TTestTable : public TTblData {
public:
    using TTblData::TTblData;
    // The text always declares a single ID column, whatever columns the object holds.
    std::string Def() override { return "CREATE TABLE " + ObjFullName() + " (ID INTEGER NOT NULL)"; }
};

TEST_F(ConstraintStepsTest, NewConstraintCreatesTheTableItNeedsFirst) {
    // NEW_T exists only in the master, so the target has no table for PK_NEW to sit on.
    TTblData* t = File<TTestTable>(db.Master, "NEW_T");
    Constraint(db.Master, {.Type = ctPKey, .Name = "PK_NEW", .Table = "NEW_T", .Flds = {"ID"}});
    db.Prepare();
    // Prepare leaves the master-only table uncreated, so the create step for PK_NEW has to issue
    // NEW_T itself before the key.
    ASSERT_FALSE(t->ObjCreated());

    // Only the first pass runs here, and it already yields both creates, the table first.
    CreateConstraints(db.Master, db.Target, AllCmpObjTypes, kFirstPass);

    EXPECT_EQ(db.Steps(), (Steps{"create NEW_T", "create PK_NEW"}));
}

// A server database with data whose keys, unique constraint, foreign keys and checks change:
// every statement executes in the order generated and the server ends with the master's rules.
TEST(ConstraintStepsServerTest, ChangedKeysForeignKeysAndChecksExecuteOverData) {
    velmora::test::ScratchDatabase server;
    server.ExecuteAll(
        "CREATE TABLE M (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, NAME VARCHAR(20) NOT NULL,"
        " CONSTRAINT PK_M PRIMARY KEY (ID), CONSTRAINT UQ_M_CODE UNIQUE (CODE));"
        "CREATE TABLE D (ID INTEGER NOT NULL, M_ID INTEGER, OWNER_ID INTEGER, QTY INTEGER, CONSTRAINT PK_D PRIMARY KEY (ID),"
        " CONSTRAINT FK_D_M FOREIGN KEY (M_ID) REFERENCES M (ID) ON DELETE CASCADE,"
        " CONSTRAINT FK_D_OWNER FOREIGN KEY (OWNER_ID) REFERENCES M (ID), CONSTRAINT CK_D_QTY CHECK (QTY >= 0));"
        "CREATE TABLE L (ID INTEGER NOT NULL, D_ID INTEGER, CONSTRAINT FK_L_D FOREIGN KEY (D_ID) REFERENCES D (ID));"
        "ALTER TABLE M ADD UNIQUE (NAME);"
        "INSERT INTO M VALUES (1, 'A', 'Alpha');"
        "INSERT INTO M VALUES (2, 'B', 'Beta');"
        "INSERT INTO D VALUES (10, 1, 2, 5);"
        "INSERT INTO D VALUES (11, 2, NULL, 7);"
        "INSERT INTO L VALUES (100, 10);"
        "INSERT INTO L VALUES (101, NULL)");
    // ALTER TABLE M ADD UNIQUE (NAME) gets a system name starting with INTEG_. This query reads
    // that name back so the target model and the expected steps can use it. The assert stops the
    // test if the server shows none or several.
    const std::vector<std::string> integ = Rows(server,
        "select rdb$constraint_name from rdb$relation_constraints where rdb$relation_name = 'M' and rdb$constraint_name starting 'INTEG_' and rdb$constraint_type = 'UNIQUE'");
    ASSERT_EQ(integ.size(), 1u);

    TRelationsPair db;
    // Tables, PK_D and FK_D_M are equal on both sides. FK_D_M is still dropped and re-created
    // below, since it references M(ID) and PK_M changes.
    for (TObjs* objs : {&db.Master, &db.Target}) {
        Table(*objs, "M", {"ID", "CODE", "NAME"});
        Table(*objs, "D", {"ID", "M_ID", "OWNER_ID", "QTY"});
        Table(*objs, "L", {"ID", "D_ID"});
        Constraint(*objs, {.Type = ctPKey, .Name = "PK_D", .Table = "D", .Flds = {"ID"}});
        Constraint(*objs, {.Type = ctFKey, .Name = "FK_D_M", .Table = "D", .Flds = {"M_ID"}, .RefTable = "M", .RefFlds = {"ID"}, .OnDelete = udaCascade});
    }
    // The target as the catalogue shows it.
    Constraint(db.Target, {.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}});
    Constraint(db.Target, {.Type = ctUnique, .Name = "UQ_M_CODE", .Table = "M", .Flds = {"CODE"}});
    // The unnamed unique key carries only the server's system name and has no counterpart in the
    // master, so it is dropped under that name.
    Constraint(db.Target, {.Type = ctUnique, .Table = "M", .Flds = {"NAME"}, .SysName = integ[0]});
    Constraint(db.Target, {.Type = ctFKey, .Name = "FK_D_OWNER", .Table = "D", .Flds = {"OWNER_ID"}, .RefTable = "M", .RefFlds = {"ID"}});
    Constraint(db.Target, {.Type = ctFKey, .Name = "FK_L_D", .Table = "L", .Flds = {"D_ID"}, .RefTable = "D", .RefFlds = {"ID"}});
    Constraint(db.Target, {.Type = ctCheck, .Name = "CK_D_QTY", .Table = "D", .Body = "(QTY >= 0)"});
    // The master: a primary key on a descending index, a wider unique key, actions, a stricter
    // check, a new primary key and new checks; the unnamed unique key is gone.
    Constraint(db.Master, {.Type = ctPKey, .Name = "PK_M", .Table = "M", .Flds = {"ID"}, .UsingIndex = "IX_M_ID", .UsingDescIndex = true});
    // The rows' (CODE, NAME) pairs are ('A', 'Alpha') and ('B', 'Beta'), so the widened unique key
    // holds over the data.
    Constraint(db.Master, {.Type = ctUnique, .Name = "UQ_M_CODE", .Table = "M", .Flds = {"CODE", "NAME"}});
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_D_OWNER", .Table = "D", .Flds = {"OWNER_ID"}, .RefTable = "M", .RefFlds = {"ID"}, .OnUpdate = udaCascade, .OnDelete = udaNull});
    Constraint(db.Master, {.Type = ctFKey, .Name = "FK_L_D", .Table = "L", .Flds = {"D_ID"}, .RefTable = "D", .RefFlds = {"ID"}, .OnUpdate = udaCascade, .OnDelete = udaNull});
    // The existing QTY values 5 and 7 pass the stricter "(QTY > 0)", so the replacement check can
    // be added over filled rows.
    Constraint(db.Master, {.Type = ctCheck, .Name = "CK_D_QTY", .Table = "D", .Body = "(QTY > 0)"});
    // L's IDs 100 and 101 are distinct and positive, so both PK_L and CK_L_ID succeed on the
    // filled table. D's IDs 10 and 11 likewise pass the unnamed D check.
    Constraint(db.Master, {.Type = ctPKey, .Name = "PK_L", .Table = "L", .Flds = {"ID"}});
    Constraint(db.Master, {.Type = ctCheck, .Name = "CK_L_ID", .Table = "L", .Body = "(ID > 0)"});
    Constraint(db.Master, {.Type = ctCheck, .Table = "D", .Body = "(ID > 0)"});
    db.Prepare();

    DropConstraints(db.Master, db.Target, AllCmpObjTypes);
    CreateConstraints(db.Master, db.Target, AllCmpObjTypes, kFirstPass);
    CreateConstraints(db.Master, db.Target, AllCmpObjTypes, kSecondPass);

    // The bare "create " entry is the one unnamed check created, D's "(ID > 0)". The unnamed
    // unique key is dropped under the name read from the server.
    EXPECT_EQ(db.Steps(), (Steps{"unknown ", "drop UQ_M_CODE", "unknown ", "drop FK_D_M", "drop FK_D_OWNER", "drop PK_M",
                                 "drop FK_L_D", "drop CK_D_QTY", "unknown ", "drop " + integ[0], "create PK_L",
                                 "create PK_M", "create UQ_M_CODE", "unknown ", "create FK_D_M", "create FK_D_OWNER",
                                 "create FK_L_D", "create ", "create CK_D_QTY", "create CK_L_ID"}));
    // Every statement in db.Exec runs on the server in the order it was generated.
    ExecuteGenerated(server, db.Exec);

    // FK_D_M was re-created with only a delete action, so its update rule reads back as RESTRICT.
    EXPECT_EQ(Rows(server, "select rdb$constraint_name, rdb$update_rule, rdb$delete_rule from rdb$ref_constraints order by 1"),
              (Steps{"FK_D_M|RESTRICT|CASCADE", "FK_D_OWNER|CASCADE|SET NULL", "FK_L_D|CASCADE|SET NULL"}));
    // PK_M now sits on IX_M_ID with index type 1, matching the descending index the master asked
    // for. UQ_M_CODE spans CODE then NAME by field position. No INTEG_ unique key remains.
    EXPECT_EQ(Rows(server,
                   "select c.rdb$constraint_name, c.rdb$constraint_type, i.rdb$index_name, coalesce(i.rdb$index_type, 0), s.rdb$field_name "
                   "from rdb$relation_constraints c join rdb$indices i on i.rdb$index_name = c.rdb$index_name "
                   "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                   "where c.rdb$relation_name = 'M' and c.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE') order by 1, s.rdb$field_position"),
              (Steps{"PK_M|PRIMARY KEY|IX_M_ID|1|ID", "UQ_M_CODE|UNIQUE|UQ_M_CODE|0|CODE", "UQ_M_CODE|UNIQUE|UQ_M_CODE|0|NAME"}));
    // Each check is read through the trigger behind it. The old "(QTY >= 0)" is gone, and both D
    // checks and the L check are present.
    EXPECT_EQ(Rows(server,
                   "select distinct t.rdb$relation_name, cast(t.rdb$trigger_source as varchar(100)) from rdb$check_constraints cc "
                   "join rdb$triggers t on t.rdb$trigger_name = cc.rdb$trigger_name where t.rdb$trigger_source is not null order by 1, 2"),
              (Steps{"D|CHECK(ID > 0)", "D|CHECK(QTY > 0)", "L|CHECK(ID > 0)"}));
    // Each table still holds two rows, so no drop or create lost data.
    EXPECT_EQ(Rows(server, "select (select count(*) from M), (select count(*) from D), (select count(*) from L) from rdb$database"),
              Steps{"2|2|2"});
    // The new rules act: deleting master row 2 clears the owner reference of detail 10.
    server.Execute("DELETE FROM M WHERE ID = 2");
    // Row 11 had M_ID 2 and is removed through FK_D_M's cascade, which leaves only row 10. Its
    // cleared OWNER_ID shows as -1 through coalesce.
    EXPECT_EQ(Rows(server, "select ID, coalesce(OWNER_ID, -1) from D order by ID"), Steps{"10|-1"});
}

}  // namespace
