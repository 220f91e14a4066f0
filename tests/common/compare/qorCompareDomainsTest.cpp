// The domain steps: created, altered and dropped domains on the real Firebird 3 server with rows
// in the tables that use them, and the domain texts of the other server versions.
#include "qorComp_Viw.h"
#include "qorKindsTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;
using namespace qor::kindskit;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

// The target holds each domain as the database has it, and the master asks for a narrower type on
// all but D_WIDE, whose INTEGER to BIGINT is the one widening. So it is the single statement
// expected, and every other change must show up as a warning that names the domain or the moved
// column.
TEST(CompareDomains, TypeChangesThatLoseValuesAreRefusedAndTheRowsStay) {
    ScratchDatabase db;
    db.ExecuteAll("CREATE DOMAIN D_INT AS INTEGER;\n"
                  "CREATE DOMAIN D_TXT AS CHAR(10);\n"
                  "CREATE DOMAIN D_CS AS VARCHAR(10) CHARACTER SET UTF8;\n"
                  "CREATE DOMAIN D_WIDE AS INTEGER;\n"
                  "CREATE DOMAIN D_OTHER AS INTEGER;\n"
                  "CREATE DOMAIN D_SMALL AS SMALLINT;\n"
                  "CREATE TABLE T (I D_INT, S D_TXT, C D_CS, W D_WIDE, M D_OTHER, P INTEGER);\n");
    // 100000 lies beyond SMALLINT, so narrowing I, M or P would lose it. The ten characters of S
    // do not fit VARCHAR(5). 2147483000 sits close to the INTEGER maximum and must come through
    // the move to BIGINT unchanged.
    db.Execute("INSERT INTO T VALUES (100000, 'abcdefghij', 'Zoë', 2147483000, 100000, 100000)");
    TKindsCompare cmp;
    // Both sides get the same six domains, and the master flag picks each side's type. D_OTHER and
    // D_SMALL are equal on both sides, so neither writes a statement of its own.
    for (TObjs* objs : {&cmp.Master, &cmp.Target}) {
        const bool master = objs == &cmp.Master;
        AddDomain(*objs, "D_INT", master ? SmallInt() : Integer());
        AddDomain(*objs, "D_TXT", master ? VarChar(5) : Char(10));
        AddDomain(*objs, "D_CS", master ? VarChar(10) + CharSet("WIN1252") : VarChar(10));
        AddDomain(*objs, "D_WIDE", master ? BigInt() : Integer());
        AddDomain(*objs, "D_OTHER", Integer());
        AddDomain(*objs, "D_SMALL", SmallInt());
    }
    // These four columns keep their domain on both sides, so any difference for them comes only
    // from the domain types above.
    const std::vector<TCol> same = {{"I", Domain("D_INT")}, {"S", Domain("D_TXT")}, {"C", Domain("D_CS")},
                                    {"W", Domain("D_WIDE")}};
    std::vector<TCol> master = same, target = same;
    // A column moved to another domain, a plain column put under one: both narrower.
    master.push_back({"M", Domain("D_SMALL")});
    // M moves from D_OTHER (INTEGER) to D_SMALL, and P moves from a plain INTEGER to D_SMALL. Both
    // narrow, and their warnings are matched below by "(M)" and "(P)".
    target.push_back({"M", Domain("D_OTHER")});
    master.push_back({"P", Domain("D_SMALL")});
    target.push_back({"P", Integer()});
    cmp.Tables("T", master, target);
    cmp.Compare();

    // D_INT, D_TXT and D_CS get no statement at all: the change of character set on D_CS is
    // refused just like the narrowed types.
    EXPECT_EQ(cmp.Statements(), Lines{"ALTER DOMAIN D_WIDE TYPE BIGINT\r\n"}) << cmp.Script();
    for (const char* part : {"D_INT", "D_TXT", "D_CS", "(M)", "(P)"})
        EXPECT_TRUE(HasWarning(cmp, part)) << part << "\n" << cmp.Script();
    // Running the one-statement script must leave the inserted row exactly as it was, with W now
    // read back through BIGINT.
    ASSERT_NO_THROW(cmp.ExecuteOn(db));
    EXPECT_EQ(Rows(db, "SELECT I, S, C, W, M, P FROM T"), Lines{"100000|abcdefghij|Zoë|2147483000|100000|100000"});
}

// The database is Firebird 3 in WIN1252 with one row. Its TXT is longer than the master's D_TEXT
// allows, so that shrink must be refused. Widening, a new character set, check, default and NOT
// NULL must all go through, as must a new domain and the drop of one that a view uses.
TEST(CompareDomains, DomainsAreCreatedAlteredAndDroppedOnTheServer) {
    // D_CODE and D_TEXT are declared without a character set and so take WIN1252, which the
    // system-table query at the end reads back for D_TEXT.
    ScratchDatabase db("WIN1252");
    db.ExecuteAll(
        "CREATE DOMAIN D_NAME AS VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI;\n"
        "CREATE DOMAIN D_CODE AS VARCHAR(10);\n"
        "CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0 CHECK (VALUE IN (0,1));\n"
        "CREATE DOMAIN D_TEXT AS VARCHAR(40);\n"
        "CREATE DOMAIN D_OLD AS INTEGER;\n"
        "CREATE TABLE T (ID INTEGER, NAME D_NAME, CODE D_CODE, FLAG D_FLAG, TXT D_TEXT);\n"
        "CREATE VIEW V_OLD (X) AS SELECT CAST(ID AS D_OLD) FROM T;\n");
    // 'äb' in CODE must survive D_CODE moving from the database's WIN1252 to UTF8.
    db.Execute("INSERT INTO T VALUES (1, 'Zoë', 'äb', 1, 'a text longer than twenty characters')");

    // The comparer gets the same server version and default character set as the scratch database,
    // so its texts suit the server they run on.
    TKindsCompare cmp(st_Firebird_30, "WIN1252");
    // Type conversions are switched on, yet the D_TEXT narrowing is still expected below as a
    // refused text rather than a statement.
    cmp.Comparer.IBCompareOptions().AllowDataTypeConversion = true;
    AddDomain(cmp.Master, "D_NAME", VarChar(40) + CharSet("UTF8") + Collate("UNICODE_CI"));
    AddDomain(cmp.Master, "D_CODE", VarChar(10) + CharSet("UTF8"));
    // D_FLAG changes four things at once: the default goes from 0 to 1, NOT NULL is added, the
    // check is dropped and the wider one added. Each is expected as its own ALTER DOMAIN.
    AddDomain(cmp.Master, "D_FLAG", SmallInt() + Default("1") + NotNull() + Check("(VALUE IN (0,1,2))"));
    AddDomain(cmp.Master, "D_TEXT", VarChar(20));
    AddDomain(cmp.Master, "D_NEW", BigInt());
    AddDomain(cmp.Target, "D_NAME", VarChar(20) + CharSet("UTF8") + Collate("UNICODE_CI"));
    AddDomain(cmp.Target, "D_CODE", VarChar(10));
    AddDomain(cmp.Target, "D_FLAG", SmallInt() + Default("0") + Check("(VALUE IN (0,1))"));
    AddDomain(cmp.Target, "D_TEXT", VarChar(40));
    // D_OLD exists only on the target. Its pointer is kept so that the target's view can be linked
    // to it as a dependency.
    TDmnData* old = AddDomain(cmp.Target, "D_OLD", Integer());
    const std::vector<TCol> columns = {{"ID", Integer()}, {"NAME", Domain("D_NAME")}, {"CODE", Domain("D_CODE")},
                                       {"FLAG", Domain("D_FLAG")}, {"TXT", Domain("D_TEXT")}};
    cmp.Tables("T", columns, columns);
    // V_OLD is built on both sides with different bodies. The target casts through D_OLD and the
    // master casts to a plain INTEGER, so the view has to be dropped before D_OLD and created
    // again afterwards.
    for (TObjs* objs : {&cmp.Master, &cmp.Target}) {
        auto viw = std::make_unique<TViwData>(objs);
        viw->SetObjName("V_OLD");
        viw->Flds.AddName("X");
        viw->SetBody(objs == &cmp.Master ? "SELECT CAST(ID AS INTEGER) FROM T" : "SELECT CAST(ID AS D_OLD) FROM T");
        TViwData* v = objs->AddObj(std::move(viw));
        objs->LinkDepend(v, objs->GetTable("T"), "");
        // Only the target's view depends on D_OLD. This link is what the order checks on the next
        // lines rely on.
        if (objs == &cmp.Target) objs->LinkDepend(v, old, "");
    }

    cmp.Compare();
    const std::string script = cmp.Script();
    // The server's ALTER DOMAIN ... TYPE takes no collation: D_NAME is created again under its column.
    for (const char* expected : {"CREATE DOMAIN D_NEW AS BIGINT", "ALTER TABLE T ALTER COLUMN NAME TYPE IBC$STANDIN0",
                                 "DROP DOMAIN D_NAME", "CREATE DOMAIN D_NAME AS VARCHAR(40)",
                                 "ALTER TABLE T ALTER COLUMN NAME TYPE D_NAME",
                                 "ALTER DOMAIN D_CODE TYPE VARCHAR(10) CHARACTER SET UTF8",
                                 "ALTER DOMAIN D_FLAG DROP CONSTRAINT", "ALTER DOMAIN D_FLAG ADD CHECK(VALUE IN (0,1,2))",
                                 "ALTER DOMAIN D_FLAG SET DEFAULT 1", "ALTER DOMAIN D_FLAG SET NOT NULL",
                                 "String-length truncation not supported:\r\nALTER DOMAIN D_TEXT TYPE VARCHAR(20)",
                                 "DROP VIEW V_OLD", "DROP DOMAIN D_OLD", "CREATE VIEW V_OLD"})
        EXPECT_TRUE(Contains(script, expected)) << expected << "\n" << script;
    // The server refuses to drop a domain that a view still uses, so the view's drop has to come
    // first.
    EXPECT_LT(script.find("DROP VIEW V_OLD"), script.find("DROP DOMAIN D_OLD"));
    EXPECT_LT(script.find("DROP DOMAIN D_OLD"), script.find("CREATE VIEW V_OLD"));
    EXPECT_TRUE(HasWarning(cmp, "Domain D_NAME: DataType conversion"));
    // The warning text lists the target's type first and the master's second.
    EXPECT_TRUE(HasWarning(cmp, "Domain D_TEXT: DataType conversion VARCHAR(40) -> VARCHAR(20)"));

    // Executing must not throw, even though the D_TEXT change appears only as a refused text.
    ASSERT_NO_THROW(cmp.ExecuteOn(db));
    // TXT keeps all of its characters, which shows that the D_TEXT narrowing never ran against the
    // data.
    EXPECT_EQ(Rows(db, "SELECT ID, NAME, CODE, FLAG, TXT FROM T"),
              Lines{"1|Zoë|äb|1|a text longer than twenty characters"});
    // The result, read from the system tables, has D_NAME at 40 in UTF8, D_CODE in UTF8, D_FLAG
    // marked not null, D_NEW present, and D_TEXT still at 40 in the database's WIN1252. D_OLD no
    // longer appears because it was dropped.
    EXPECT_EQ(Rows(db, "SELECT F.RDB$FIELD_NAME, F.RDB$CHARACTER_LENGTH, C.RDB$CHARACTER_SET_NAME, F.RDB$NULL_FLAG "
                       "FROM RDB$FIELDS F LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = "
                       "F.RDB$CHARACTER_SET_ID WHERE F.RDB$FIELD_NAME IN ('D_NAME', 'D_CODE', 'D_FLAG', 'D_TEXT', "
                       "'D_NEW', 'D_OLD') ORDER BY 1"),
              (Lines{"D_CODE|10|UTF8|<null>", "D_FLAG|<null>|<null>|1", "D_NAME|40|UTF8|<null>", "D_NEW|<null>|<null>|<null>",
                     "D_TEXT|40|WIN1252|<null>"}));
    // The recreated view now casts to a plain INTEGER and still reads the row.
    EXPECT_EQ(Rows(db, "SELECT X FROM V_OLD"), Lines{"1"});
    // UNICODE_CI must survive D_NAME being dropped and created again, since the path through ALTER
    // ... TYPE cannot carry a collation.
    EXPECT_EQ(Rows(db, "SELECT C.RDB$COLLATION_NAME FROM RDB$FIELDS F JOIN RDB$COLLATIONS C ON C.RDB$COLLATION_ID = "
                       "F.RDB$COLLATION_ID AND C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                       "WHERE F.RDB$FIELD_NAME = 'D_NAME'"),
              Lines{"UNICODE_CI"});
}

TEST(CompareDomains, TextsOfTheOtherServerVersions) {
    // One domain pair per case, under a name that needs quotes and doubling.
    const TVersionCase cases[] = {
        {"longer string", st_Firebird_30, false, VarChar(40), VarChar(20), "ALTER DOMAIN \"D'X\" TYPE VARCHAR(40) CHARACTER SET UTF8",
         "Domain \"D'X\": DataType conversion VARCHAR(20) -> VARCHAR(40)"},
        {"shorter string through the system tables", st_Firebird_25, true, VarChar(10), VarChar(20),
         "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10\r\n  WHERE RDB$FIELD_NAME='D''X'",
         "Domain \"D'X\": character length alter"},
        {"shorter string refused on Firebird 4", st_Firebird_40, true, VarChar(10), VarChar(20),
         "String-length truncation not supported", "Domain \"D'X\": DataType conversion"},
        {"NOT NULL through the system tables", st_Firebird_25, true, Integer() + NotNull(), Integer(),
         "Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere Rdb$Field_Name='D''X'", "Convert: Domain \"D'X\": Nullable difference"},
        {"NOT NULL refused without the option", st_Firebird_25, false, Integer() + NotNull(), Integer(),
         "Nullable change not supported", "Convert: Domain \"D'X\": Nullable difference"},
        {"NOT NULL by DDL", st_Firebird_40, false, Integer(), Integer() + NotNull(), "ALTER DOMAIN \"D'X\" DROP NOT NULL", ""},
        {"date to timestamp on an old server", st_InterBase_5x, false, TimeStamp(), Date(),
         "UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=35\r\n  WHERE RDB$FIELD_NAME = 'D''X'",
         "Domain \"D'X\": Date/Time/TimeStamp conversion"},
        {"scale on an old server", st_InterBase_5x, false, Numeric(9, 3), Numeric(9, 2),
         "UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = -3\r\n  WHERE RDB$FIELD_NAME = 'D''X'", "Domain \"D'X\": Scale conversion"},
        {"other type refused on an old server", st_InterBase_5x, false, BigInt(), Integer(),
         "DataType conversion not supported", "Domain \"D'X\": DataType conversion"},
        {"check through a scratch domain", st_InterBase_5x, false, Integer() + Check("(VALUE > 0)"), Integer(),
         "CREATE DOMAIN IBC$TEMP AS INTEGER CHECK(VALUE > 0)", "Domain \"D'X\": check expression alter"},
        {"default by DDL", st_Firebird_25, false, Integer() + Default("3"), Integer(), "ALTER DOMAIN \"D'X\" SET DEFAULT 3", ""},
        {"character set on Firebird 2.5", st_Firebird_25, false, VarChar(5) + CharSet("WIN1252"), VarChar(5),
         "where C.Rdb$Character_Set_Name='WIN1252')\r\nwhere Rdb$Field_Name='D''X'", "Domain \"D'X\": CharSet difference"},
        {"collation on Firebird 2.5", st_Firebird_25, false, VarChar(5) + Collate("UNICODE_CI"), VarChar(5),
         "where C.Rdb$Collation_Name='UNICODE_CI')\r\nwhere Rdb$Field_Name='D''X'", "Domain \"D'X\": Collation difference"},
        {"collation by a new domain on Firebird 3", st_Firebird_30, false, VarChar(5) + Collate("UNICODE_CI"), VarChar(5),
         "DROP DOMAIN \"D'X\"", "Domain \"D'X\": Collation difference"},
        {"collation back to the default on Firebird 3", st_Firebird_30, false, VarChar(5), VarChar(5) + Collate("UNICODE_CI"),
         "ALTER DOMAIN \"D'X\" TYPE VARCHAR(5) CHARACTER SET UTF8", ""},
        {"blob sub-type on Firebird 2.5", st_Firebird_25, false, Blob(1), Blob(0),
         "Update Rdb$Fields set RDB$FIELD_SUB_TYPE = 1\r\nwhere Rdb$Field_Name='D''X'", "Domain \"D'X\": Blob SUB_TYPE difference"},
        {"blob sub-type refused on Firebird 3", st_Firebird_30, false, Blob(1), Blob(0), "BLOB-datatype conversion not supported",
         "Domain \"D'X\": Blob SUB_TYPE difference"},
    };
    // Each case runs in its own comparison. The check receives whether the run succeeded and the
    // script, and puts the label into any failure message.
    for (const TVersionCase& c : cases) {
        RunVersionCase(
            c,
            [&c](TKindsCompare& cmp) {
                // The domain pair is the only object added, so every statement and warning matched
                // for the case comes from it.
                AddDomain(cmp.Master, "D'X", c.master);
                AddDomain(cmp.Target, "D'X", c.target);
            },
            [&c](bool aOk, const std::string& aScript) { EXPECT_TRUE(aOk) << c.what << "\n" << aScript; });
    }
}

}  // namespace
