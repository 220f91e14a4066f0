// Column conversions the target cannot take are refused in the script and in the warnings, never
// passed over; the conversion texts of the other server versions; a table re-created through the
// cascade.
#include "qorComp_Ctr.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorFieldConversion.h"
#include "qorKindsTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;
using namespace qor::kindskit;
using velmora::test::ScratchDatabase;
using Lines = std::vector<std::string>;

// An object filed under its name.
template <typename T>
T* Named(TObjs* aObjs, const std::string& aName) {
    // The object is built with aObjs as its owner and named before AddObj takes it, and the
    // pointer returned by AddObj is handed back.
    auto obj = std::make_unique<T>(aObjs);
    obj->SetObjName(aName);
    return aObjs->AddObj(std::move(obj));
}

TEST(CompareConversion, ChangesFirebird3CannotMakeAreRefusedWithAWarningAndTheRowsStay) {
    // Both settings of the option must refuse all seven columns; only the wording of the refusal
    // for V depends on it.
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "AllowDataTypeConversion" : "without AllowDataTypeConversion");
        ScratchDatabase db;
        db.Execute("CREATE TABLE T (ID INTEGER, V VARCHAR(40), I INTEGER, CS VARCHAR(10), CO VARCHAR(10), "
                   "B BLOB SUB_TYPE 0, F FLOAT, A INTEGER [1:5])");
        db.Execute("INSERT INTO T (ID, V, I, CS, CO, F) VALUES (1, 'a long text of more than twenty', 100000, "
                   "'x', 'y', 2.5)");
        TKindsCompare cmp;
        cmp.Comparer.IBCompareOptions().AllowDataTypeConversion = allow;
        cmp.Tables("T",
                   {{"ID", Integer()}, {"V", VarChar(20)}, {"I", SmallInt()}, {"CS", VarChar(10) + CharSet("WIN1252")},
                    {"CO", VarChar(10) + Collate("UNICODE_CI")}, {"B", Blob(1)}, {"F", TimeStamp()},
                    {"A", Integer() + Array({{1, 10}})}},
                   {{"ID", Integer()}, {"V", VarChar(40)}, {"I", Integer()}, {"CS", VarChar(10)}, {"CO", VarChar(10)},
                    {"B", Blob(0)}, {"F", Float()}, {"A", Integer() + Array({{1, 5}})}});

        cmp.Compare();

        // No executable statement at all, so every refused change is left out of the executed part
        // of the script.
        EXPECT_TRUE(cmp.Statements().empty()) << cmp.Script();
        // One warning line per column, each with the comment that refuses the change.
        for (const char* column : {"(V)", "(I)", "(CS)", "(CO)", "(B)", "(F)", "(A)"}) {
            // Exactly one warning per column: a change warned twice or never warned fails.
            int found = 0;
            for (std::size_t i = 0; i < cmp.Comparer.WrnScript().size(); ++i) {
                const TWrnLine& line = cmp.Comparer.WrnScript()[i];
                if (!Contains(line.Text, column)) continue;
                ++found;
                // The warning is tied to a comment statement, so the refused change appears in the
                // script only as a comment.
                ASSERT_NE(line.Statement, nullptr) << line.Text;
                EXPECT_EQ(line.Statement->Typ, stComment) << line.Text;
            }
            EXPECT_EQ(found, 1) << column << "\n" << cmp.Script();
        }
        const std::string script = cmp.Script();
        // With the option, V gets the truncation notice above its commented ALTER; without it, V
        // gets the generic safe-conversion warning.
        EXPECT_TRUE(Contains(script, allow ? "String-length truncation not supported:\r\nALTER TABLE T ALTER COLUMN V TYPE VARCHAR(20)"
                                           : "WARNING:\r\nCannot perform safe conversion of T.V datatype from VARCHAR(40) to VARCHAR(20)"))
            << script;
        EXPECT_TRUE(Contains(script, "Cannot perform safe conversion of T.I datatype from INTEGER to SMALLINT")) << script;
        EXPECT_TRUE(Contains(script, "BLOB-datatype conversion not supported:")) << script;
        EXPECT_TRUE(Contains(script, "Charset conversion not supported: T(CS) <default> -> WIN1252")) << script;
        EXPECT_TRUE(Contains(script, "Collation conversion not supported: T(CO) <default> -> UNICODE_CI")) << script;

        ASSERT_NO_THROW(cmp.ExecuteOn(db));
        EXPECT_EQ(Rows(db, "SELECT V, I, F FROM T"), Lines{"a long text of more than twenty|100000|2.5"});
    }
}

TEST(CompareConversion, ChangesThatLoseValuesAreRefusedAndTheRowsReadBackUnchanged) {
    ScratchDatabase db;
    db.Execute("CREATE TABLE T (I INTEGER, I5 INTEGER, B BIGINT, N NUMERIC(9,2), D NUMERIC(15,2), TS TIMESTAMP, "
               "TT TIMESTAMP, W INTEGER)");
    db.Execute("INSERT INTO T VALUES (2147483000, 100000, 9223372036854775000, 1234567.25, 12.75, "
               "'2021-03-04 05:06:07', '2021-03-04 05:06:07', 2147483000)");
    TKindsCompare cmp;
    // Each of the seven refused pairs would lose values. For example, NUMERIC(9,2) leaves 7
    // integer digits for the 10-digit 2147483000, NUMERIC(9,5) leaves 4 for 100000, and
    // NUMERIC(18,2) leaves 16 for a 19-digit BIGINT. INTEGER would drop N's .25, scale 0 would
    // drop D's .75, and DATE or TIME would drop part of a timestamp. Only W, widened to BIGINT,
    // loses nothing.
    cmp.Tables("T",
               {{"I", Numeric(9, 2)}, {"I5", Numeric(9, 5)}, {"B", Numeric(18, 2)}, {"N", Integer()},
                {"D", Numeric(15, 0)}, {"TS", Date()}, {"TT", Plain(iftTime)}, {"W", BigInt()}},
               {{"I", Integer()}, {"I5", Integer()}, {"B", BigInt()}, {"N", Numeric(9, 2)}, {"D", Numeric(15, 2)},
                {"TS", TimeStamp()}, {"TT", TimeStamp()}, {"W", Integer()}});
    cmp.Compare();

    // The widening of W is the only statement generated.
    EXPECT_EQ(cmp.Statements(), Lines{"ALTER TABLE T ALTER COLUMN W TYPE BIGINT\r\n"}) << cmp.Script();
    for (const char* column : {"(I)", "(I5)", "(B)", "(N)", "(D)", "(TS)", "(TT)"})
        EXPECT_TRUE(HasWarning(cmp, column)) << column << "\n" << cmp.Script();
    ASSERT_NO_THROW(cmp.ExecuteOn(db));
    // Timestamps read back with four fractional digits, showing both still hold their full date
    // and time.
    EXPECT_EQ(Rows(db, "SELECT I, I5, B, N, D, TS, TT, W FROM T"),
              Lines{"2147483000|100000|9223372036854775000|1234567.25|12.75|2021-03-04 05:06:07.0000|"
                    "2021-03-04 05:06:07.0000|2147483000"});
}

// Firebird 3 keeps a column's character set whatever ALTER COLUMN ... TYPE names: every set change
// is refused with a warning, also where the length or the type changes with it.
TEST(CompareConversion, CharacterSetChangesAreNeverPassedOverInSilence) {
    ScratchDatabase db;
    db.Execute("CREATE TABLE T (C VARCHAR(10) CHARACTER SET WIN1252, L VARCHAR(10) CHARACTER SET WIN1252, "
               "K CHAR(10) CHARACTER SET WIN1252, R VARCHAR(10), S VARCHAR(10))");
    db.Execute("INSERT INTO T VALUES ('Ä', 'Äb', 'Äc', 'Zoë', 'Zoë')");
    TKindsCompare cmp;
    // C drops WIN1252 at the same length, L drops it and grows to 20, K drops it and turns from
    // CHAR into VARCHAR, R gains it, and S gains it and grows.
    cmp.Tables("T",
               {{"C", VarChar(10)}, {"L", VarChar(20)}, {"K", VarChar(20)}, {"R", VarChar(10) + CharSet("WIN1252")},
                {"S", VarChar(20) + CharSet("WIN1252")}},
               {{"C", VarChar(10) + CharSet("WIN1252")}, {"L", VarChar(10) + CharSet("WIN1252")},
                {"K", Char(10) + CharSet("WIN1252")}, {"R", VarChar(10)}, {"S", VarChar(10)}});
    cmp.Compare();

    // For L and K only the length or type part is emitted; the set change that comes with it is
    // warned, not applied.
    EXPECT_EQ(cmp.Statements(), (Lines{"ALTER TABLE T ALTER COLUMN L TYPE VARCHAR(20)\r\n",
                                       "ALTER TABLE T ALTER COLUMN K TYPE VARCHAR(20)\r\n"}))
        << cmp.Script();
    // Either wording of the warning is accepted for the columns whose only change, apart from S's
    // length, is the set.
    for (const char* column : {"(C)", "(R)", "(S)"})
        EXPECT_TRUE(HasWarning(cmp, "Charset difference /T" + std::string(column)) ||
                    HasWarning(cmp, "/T" + std::string(column)))
            << column << "\n" << cmp.Script();
    EXPECT_TRUE(HasWarning(cmp, "Charset difference /T(L)/")) << cmp.Script();
    EXPECT_TRUE(HasWarning(cmp, "Charset difference /T(K)/")) << cmp.Script();
    ASSERT_NO_THROW(cmp.ExecuteOn(db));
    // The non-ASCII texts read back as inserted, so no column's set was changed underneath them.
    EXPECT_EQ(Rows(db, "SELECT C, L, K, R, S FROM T"), Lines{"Ä|Äb|Äc|Zoë|Zoë"});
}

TEST(CompareConversion, ATableTurningGlobalTemporaryIsRecreatedThroughTheCascade) {
    ScratchDatabase db;
    db.ExecuteAll("CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER);\n"
                  "CREATE INDEX IX_T_A ON T (A);\n"
                  "CREATE VIEW V_T AS SELECT ID, A FROM T;\n");
    db.Execute("CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.A = 1; END");
    db.Execute("CREATE PROCEDURE P_T AS DECLARE X INTEGER; BEGIN SELECT FIRST 1 A FROM T INTO :X; END");
    db.Execute("INSERT INTO T (ID) VALUES (1)");

    TKindsCompare cmp;
    auto [master, target] = cmp.Tables("T", {{"ID", Integer() + NotNull()}, {"A", Integer()}},
                                       {{"ID", Integer() + NotNull()}, {"A", Integer()}});
    // The table's kind is the only difference: it becomes a global temporary table that keeps its
    // rows on commit, and the tail checked below shows it dropped and created again.
    master->GlobalTemporary = true;
    master->TblOnCommit = tocPreserve;
    // The same index, trigger, view and procedure on both sides.
    for (TObjs* objs : {&cmp.Master, &cmp.Target}) {
        TTblData* t = objs->GetTable("T");
        auto* ix = Named<TIdxData>(objs, "IX_T_A");
        ix->TblName = "T";
        ix->Flds.AddName("A");
        auto* trg = Named<TTrgData>(objs, "T_BI");
        trg->SetOwnName("T");
        trg->Typ = 1;
        trg->SetBody("AS BEGIN NEW.A = 1; END");
        auto* v = Named<TViwData>(objs, "V_T");
        v->SetBody("SELECT ID, A FROM T");
        // Recording that the view uses T's column A is what ties the view to the table in the
        // cascade; the procedure gets the same link below.
        objs->LinkDepend(v, t, "A");
        auto* p = Named<TPrcData>(objs, "P_T");
        p->SetBody("DECLARE X INTEGER; BEGIN SELECT FIRST 1 A FROM T INTO :X; END");
        objs->LinkDepend(p, t, "A");
    }
    cmp.Compare();

    const Lines statements = cmp.Statements();
    // At least one step must come before the four-step tail, which leaves room for the procedure
    // being emptied.
    ASSERT_GE(statements.size(), 5u) << cmp.Script();
    // After the table, the index and the view come back through their own steps.
    const Lines tail(statements.end() - 4, statements.end());
    EXPECT_EQ(tail, (Lines{"DROP TABLE T\r\n",
                           "CREATE GLOBAL TEMPORARY TABLE T(ID INTEGER NOT NULL,\r\nA INTEGER)\r\n ON COMMIT PRESERVE ROWS\r\n",
                           "CREATE INDEX IX_T_A ON T(A)\r\n", "CREATE VIEW V_T\r\n AS \r\nSELECT ID, A FROM T\r\n"}));
    EXPECT_TRUE(cmp.Master.GetIndex("IX_T_A")->ObjCreated()) << "the index is created again by its step";
    EXPECT_TRUE(cmp.Master.GetTrigger("T_BI")->ObjCreated()) << "the trigger that went with the table is created again";
    EXPECT_TRUE(cmp.Master.GetView("V_T")->ObjCreated());
    // The procedure is emptied before the table goes and gets its body back after it is created.
    const std::string script = cmp.Script();
    // The search for the restored procedure body starts at the CREATE, so a body written before
    // the table exists would not count.
    const std::size_t created = script.find("CREATE GLOBAL TEMPORARY TABLE T");
    ASSERT_NE(created, std::string::npos) << script;
    EXPECT_NE(script.find("ALTER PROCEDURE P_T AS\r\nDECLARE X INTEGER;", created), std::string::npos) << script;
    // The single warning is about losing the rows and is tied to the DROP statement that loses
    // them.
    ASSERT_EQ(cmp.Warnings().size(), 1u);
    EXPECT_EQ(cmp.Warnings()[0], "Table T: re-created, its rows are not kept");
    EXPECT_EQ(cmp.WarningStatement(0), "DROP TABLE T\r\n");

    for (int i = 0; i < cmp.Exec.StatementsCount(); ++i) {
        const TStatement* st = cmp.Exec.Statement(i);
        // Only statement, procedure and trigger steps are run against the database; other step
        // types are skipped.
        if (st->Typ == stStatement || st->Typ == stProcedure || st->Typ == stTrigger) {
            ASSERT_NO_THROW(db.Execute(st->TextStr())) << st->TextStr();
        }
    }
    // The relation type the server stores for T, read back to show that the executed script
    // re-created it in the new kind.
    EXPECT_EQ(Rows(db, "SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"), Lines{"4"});
    // The trigger came back with the table after the drop.
    EXPECT_EQ(Rows(db, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'T'"), Lines{"T_BI"});
}

TEST(CompareConversion, ForeignKeysOfOtherTablesGoBeforeARecreatedTable) {
    TKindsCompare cmp;
    // T differs only by turning global temporary; CHILD is unchanged but holds a key that
    // references T.
    auto [master, target] = cmp.Tables("T", {{"ID", Integer()}}, {{"ID", Integer()}});
    master->GlobalTemporary = true;
    cmp.Tables("CHILD", {{"T_ID", Integer()}}, {{"T_ID", Integer()}});
    for (TObjs* objs : {&cmp.Master, &cmp.Target}) {
        for (const char* name : {"FK_CHILD_T", "PK_T"}) {
            auto* ctr = Named<TCtrData>(objs, name);
            // The first letter of the name picks the kind, table and column: the F name is CHILD's
            // foreign key on T_ID referencing T, and the other is T's primary key on ID.
            ctr->SetCtType(name[0] == 'F' ? ctFKey : ctPKey);
            ctr->SetTblName(name[0] == 'F' ? "CHILD" : "T");
            ctr->Flds.AddName(name[0] == 'F' ? "T_ID" : "ID");
            if (name[0] == 'F') ctr->SetRefTblName("T");
        }
    }
    cmp.Compare();

    Lines steps;
    // Only drop and create steps are collected, in script order, by object name.
    for (int i = 0; i < cmp.Exec.StatementsCount(); ++i)
        if (const TStatement* st = cmp.Exec.Statement(i); st->Operation == odbDrop || st->Operation == odbCreate)
            steps.push_back(st->ObjName);
    // The key went with its table; the constraint step creates both again, the key first.
    EXPECT_EQ(steps, (Lines{"FK_CHILD_T", "T", "T", "PK_T", "FK_CHILD_T"})) << cmp.Script();
}

TEST(CompareConversion, TextsOfTheOtherServerVersions) {
    // One column pair per case, in a table and column whose names need quotes and doubling.
    const TVersionCase cases[] = {
        {"shorter string through the system tables", st_Firebird_25, true, VarChar(20), VarChar(40),
         "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=20, RDB$CHARACTER_LENGTH=20,\r\n RDB$FIELD_TYPE=37\r\n"
         "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
         "  WHERE RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='O''T')",
         "Alter Field: \"O'T\".\"C'X\": (VARCHAR(40) -> VARCHAR(20))"},
        {"shorter string refused on Firebird 4", st_Firebird_40, true, VarChar(20), VarChar(40),
         "String-length truncation not supported:", "DataType conversion: VARCHAR(40) -> VARCHAR(20) /O'T(C'X)/"},
        {"smaller integer refused on InterBase 2020", st_InterBase_2020, true, SmallInt(), Integer(),
         "Cannot perform safe conversion", "DataType conversion: INTEGER -> SMALLINT"},
        {"smaller integer through the system tables", st_Firebird_25, true, SmallInt(), Integer(),
         "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7", "Alter Field:"},
        {"NOT NULL through the system tables", st_Firebird_25, true, Integer() + NotNull(), Integer(),
         "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C''X' AND RDB$RELATION_NAME='O''T'",
         "DataType conversion: Nullable difference /O'T(C'X)/"},
        {"NOT NULL refused without the option", st_Firebird_25, false, Integer() + NotNull(), Integer(),
         "Nullable change not supported", "DataType conversion: Nullable difference"},
        {"NOT NULL on Firebird 4", st_Firebird_40, false, Integer() + NotNull(), Integer(),
         "ALTER TABLE \"O'T\" ALTER \"C'X\" SET NOT NULL", ""},
        {"default through a scratch domain", st_Firebird_20, true, Integer() + Default("5"), Integer(),
         "CREATE DOMAIN IBCXXX INTEGER DEFAULT 5", "DataType conversion: DEFAULT difference /O'T(C'X)/"},
        {"default refused without the option", st_Firebird_20, false, Integer() + Default("5"), Integer(),
         "Default change not supported", "DataType conversion: DEFAULT difference"},
        {"default by DDL", st_Firebird_21, false, Integer() + Default("5"), Integer(),
         "ALTER TABLE \"O'T\" ALTER COLUMN \"C'X\" SET DEFAULT 5", ""},
        {"other domain through the system tables", st_Firebird_25, true, Domain("D'N"), Domain("D_OLD"),
         "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE='D''N' WHERE RDB$FIELD_NAME='C''X'",
         "DataType conversion: replace DOMAIN /O'T (C'X)/"},
        {"other domain by DDL on Firebird 3", st_Firebird_30, true, Domain("D'N"), Domain("D_OLD"),
         "ALTER TABLE \"O'T\" ALTER COLUMN \"C'X\" TYPE \"D'N\"", "DataType conversion: D_OLD -> \"D'N\" /O'T(C'X)/"},
        {"collation through the system tables", st_Firebird_25, true, VarChar(5) + Collate("UNICODE_CI"), VarChar(5),
         "UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =", "DataType conversion: Collation difference (replace)"},
        {"collation refused on Firebird 4", st_Firebird_40, true, VarChar(5) + Collate("UNICODE_CI"), VarChar(5),
         "Collation conversion not supported", "DataType conversion: Collation difference (replace)"},
        {"character set through the system tables", st_Firebird_25, true, VarChar(5) + CharSet("WIN1252"), VarChar(5),
         "where C.Rdb$Character_Set_Name='WIN1252')", "DataType conversion: Charset difference /O'T(C'X)/"},
        {"blob sub-type through the system tables", st_Firebird_25, true, Blob(1), Blob(0),
         "UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = 1", "DataType conversion: Blob SUB_TYPE"},
        {"scaled integer widened on an old server, ODS below 10", st_InterBase_5x, true, Numeric(12, 2), Numeric(9, 2),
         "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27,", "Alter Field:"},
        {"other array bounds through the system tables", st_Firebird_25, true, Integer() + Array({{1, 10}}),
         Integer() + Array({{1, 5}}), "update rdb$field_dimensions set rdb$lower_bound = 1, rdb$upper_bound = 10",
         "Alter Field:"},
        {"more array dimensions", st_Firebird_25, true, Integer() + Array({{1, 10}, {1, 2}}),
         Integer() + Array({{1, 5}}), "Array conversion - not supported: \"O'T\"(\"C'X\")", "Alter Field:"},
        {"float to timestamp refused on Firebird 3", st_Firebird_30, false, TimeStamp(), Float(),
         "Cannot perform safe conversion", "DataType conversion: FLOAT -> TIMESTAMP"},
        {"unsafe change refused without the option", st_Firebird_40, false, Integer(), VarChar(20),
         "WARNING:\r\nCannot perform safe conversion of \"O'T\".\"C'X\" datatype from VARCHAR(20) to INTEGER",
         "DataType conversion: VARCHAR(20) -> INTEGER /O'T(C'X)/"},
    };
    // Each case sets its server version and option, and the callback receives whether the script
    // and warnings hold the case's expected texts.
    for (const TVersionCase& c : cases) {
        RunVersionCase(
            c,
            [&c](TKindsCompare& cmp) {
                // Both domains exist on both sides, so in the domain cases only the column's
                // domain differs.
                for (TObjs* objs : {&cmp.Master, &cmp.Target})
                    for (const char* dmn : {"D'N", "D_OLD"}) AddDomain(*objs, dmn, Integer());
                // The quote in each name must come out doubled in string literals and inside
                // double quotes in DDL, as the expected texts show.
                cmp.Tables("O'T", {{"C'X", c.master}}, {{"C'X", c.target}});
            },
            [&c](bool aOk, const std::string& aScript) { EXPECT_TRUE(aOk) << c.what << "\n" << aScript; });
    }
}

TEST(CompareConversion, SystemTableTextsOfTheScaledAndDateConversions) {
    const struct {
        int odsMajor;
        int dialect;
        TType master, target;
        const char* expected;
    } cases[] = {
        {10, 3, Numeric(12, 2), Numeric(9, 2), "RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=16,"},
        {9, 3, Numeric(12, 2), Numeric(9, 2), "RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27,"},
        {10, 1, Date(), Integer(), "RDB$FIELD_LENGTH=8,\r\n  RDB$FIELD_TYPE = 35"},
        {10, 3, Date(), Plain(iftTime), "RDB$FIELD_LENGTH=4,\r\n  RDB$FIELD_TYPE = 12"},
    };
    for (const auto& c : cases) {
        TKindsCompare cmp(st_InterBase_5x);
        cmp.Comparer.IBCompareOptions().AllowDataTypeConversion = true;
        // The target's ODS major version and dialect choose what is written to the system tables.
        // NUMERIC(12,2) gets one field type code on ODS 10 and another on ODS 9, and DATE gets
        // different codes in dialect 1 and dialect 3.
        cmp.Target.IBServerOptions.IBDatabaseOptions.ODSMajorVersion = c.odsMajor;
        cmp.Target.IBServerOptions.SQLDialect = c.dialect;
        auto [m, t] = cmp.Tables("T", {{"C", c.master}}, {{"C", c.target}});
        // The system-table conversion is called directly, without running Compare, for the column
        // named C on both sides.
        ConvertFieldSys(cmp.Comparer, m, m->Flds.Find("C"), t->Flds.Find("C"));
        EXPECT_TRUE(Contains(cmp.Script(), c.expected)) << cmp.Script();
    }
}

TEST(CompareConversion, PositionsOnOldServersAreWrittenToTheSystemTable) {
    TKindsCompare cmp(st_InterBase_5x);
    // Same columns in swapped order; on the old server the new position is written into the system
    // table, with the table name's quote doubled in the literal.
    cmp.Tables("O'T", {{"B", Integer()}, {"A", Integer()}}, {{"A", Integer()}, {"B", Integer()}});
    cmp.Compare();
    EXPECT_TRUE(Contains(cmp.Script(), "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 1\r\n"
                                       " WHERE RDB$RELATION_NAME = 'O''T' AND RDB$FIELD_NAME = 'B'"))
        << cmp.Script();
}

}  // namespace
