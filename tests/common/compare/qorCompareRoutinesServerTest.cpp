// The comparer's procedure, function, external function and package steps over structures built by
// hand (as the catalogue will fill them) that mirror two scratch databases: the script they write
// runs on the target with the engine's executor, and Firebird's own extractor then prints the same
// metadata for the target as for the master.
#include "qorRoutinesTestKit.h"

#include "IsqlExtract.h"
#include "qorConnectionIBX.h"
#include "qorIBSQLExec.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::routinekit;
using namespace qor::kindskit;
using velmora::test::ScratchDatabase;
using Texts = std::vector<std::string>;

namespace {

// Views and triggers are compared together with the routines because they select from or call
// them, and the script must handle them around the routine changes for the witness to match.
const TCmpObjSetType kRoutineKinds = {coProcedure, coFunction, coView, coTrigger, coPackage};

// The master and target databases of one case, their hand-built structures and one comparison.
struct TRoutineCase {
    // Two real databases, one per side, built from the same side descriptions that fill the
    // hand-made structures.
    ScratchDatabase MasterDb, TargetDb;
    TDBStructure Master, Target;
    // Collects the statements the comparer writes, and later runs them on the target.
    TIBSQLExec Exec;
    TDBComparer Comparer;
    // Messages from both the executor and the comparer end up here; every case expects the list to
    // be empty.
    Texts Errors;

    // The databases are created first. Both structures are set to Firebird 3 in UTF8 before FileIn
    // fills them. Only the target gets connection options, because the script runs there.
    TRoutineCase(const TSide& aMaster, const TSide& aTarget) {
        CreateOn(MasterDb, aMaster);
        CreateOn(TargetDb, aTarget);
        for (TDBStructure* s : {&Master, &Target}) {
            s->SetDatabaseType(dbInterBase);
            Configure(*s->Metadata(), st_Firebird_30, "UTF8");
        }
        FileIn(*Master.Metadata(), aMaster);
        FileIn(*Target.Metadata(), aTarget);
        TConnectionOptions& connection = Target.Metadata()->ConnectionOptions;
        connection.DatabaseName = TargetDb.ConnectionString();
        connection.UserName = velmora::test::TestCredentials().user;
        connection.Password = velmora::test::TestCredentials().password;
        Exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Comparer.SetDBStructureMaster(&Master);
        Comparer.SetDBStructureTarget(&Target);
        Comparer.SetSQLExec(&Exec);
        Comparer.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Comparer.CompareObjects = kRoutineKinds;
        // Field character sets take part in the comparison, so parameters that differ only by
        // character set or collation also produce steps.
        Comparer.IBCompareOptions().FldCharsetCompare = true;
    }

    // Each statement that acts on an object as "<name>: <operation>".
    Texts Steps() const {
        // Statements without an object kind are left out, so the list shows only the steps on
        // named objects, in script order.
        Texts steps;
        for (int i = 0; i < Exec.StatementsCount(); ++i)
            if (const TStatement* st = Exec.Statement(i); st->ObjType != dboUnknown)
                steps.push_back(st->ObjName + qorDbOperationCaption(st->Operation));
        return steps;
    }
    // The statements and comments after the header (whose CONNECT names the password).
    std::string Script() const {
        // Comment statements are kept, so that markers such as the "Empty P2" text in the test
        // below can be searched for.
        std::string text;
        for (int i = 0; i < Exec.StatementsCount(); ++i)
            if (const TStatement* st = Exec.Statement(i); st->Typ != stConnect) text += st->TextStr() + "\n";
        return text;
    }

    // Compares, executes the script on the target and checks that both databases now agree.
    void UpdateAndWitness() {
        // The master's extract serves as the witness. The target's extract must differ from it
        // first, otherwise an equal result after the update would prove nothing.
        const std::string master = velmora::test::IsqlExtract(MasterDb);
        ASSERT_NE(velmora::test::IsqlExtract(TargetDb), master) << "the witness tells the sides apart before the update";
        Comparer.CompareDatabases();
        // The attachment is opened only after the comparison, and the executor is detached at the
        // end before the attachment and connection leave scope.
        auto attachment = velmora::test::NewAttachment(TargetDb.ConnectionString());
        TQORConnectionIBX connection;
        connection.SetDatabase(attachment.get());
        Exec.SetQORConnection(&connection);
        EXPECT_TRUE(Exec.ExecuteScript()) << Script();
        EXPECT_EQ(Errors, Texts{}) << Script();
        // If the target's extract now equals the master's, every difference was carried over.
        EXPECT_EQ(velmora::test::IsqlExtract(TargetDb), master) << Script();
        Exec.SetQORConnection(nullptr);
    }
};

// The routine steps write nothing when both sides hold the same (the check after an update).
Texts StepsForEqualSides(const TSide& aSide) {
    // Both structures are filled from the same side, so any statement the comparer writes is one
    // it should not have written.
    TDBStructure master, target;
    for (TDBStructure* s : {&master, &target}) {
        s->SetDatabaseType(dbInterBase);
        Configure(*s->Metadata(), st_Firebird_30, "UTF8");
        FileIn(*s->Metadata(), aSide);
    }
    // A plain TSQLExec only collects the statements; nothing is connected or run.
    TSQLExec exec;
    TDBComparer comparer;
    comparer.SetDBStructureMaster(&master);
    comparer.SetDBStructureTarget(&target);
    comparer.SetSQLExec(&exec);
    comparer.CompareObjects = kRoutineKinds;
    comparer.CompareDatabases();
    Texts steps;
    for (int i = 0; i < exec.StatementsCount(); ++i)
        if (const TStatement* st = exec.Statement(i); st->ObjType != dboUnknown) steps.push_back(st->ObjName);
    return steps;
}

// P names a parameter with its declared SQL text and the type the structure gets. Int is the
// INTEGER shorthand. Ret leaves the name empty and serves for function results and for the
// argument lists of external functions.
TParam P(const std::string& aName, const std::string& aSql, const TType& aType) { return {aName, aSql, aType}; }
TParam Int(const std::string& aName) { return {aName, "INTEGER", Integer()}; }
TParam Ret(const std::string& aSql, const TType& aType) { return {"", aSql, aType}; }

// Both sides of the procedure and package cases share these tables. The AMOUNT values 10.5 and -3
// make the master's P_BODY, with its AMOUNT > 0 filter, count 1 row where the target counts 2.
const char* const kTables =
    "CREATE DOMAIN D_CODE VARCHAR(20);"
    "CREATE TABLE T (ID INTEGER NOT NULL, AMOUNT NUMERIC(10,2), CODE VARCHAR(20), CONSTRAINT PK_T PRIMARY KEY (ID));"
    "INSERT INTO T VALUES (1, 10.5, 'A');"
    "INSERT INTO T VALUES (2, -3, 'B')";

// Marks the field as a TYPE OF COLUMN on the given table and column.
TType TypeOfColumn(const std::string& aTable, const std::string& aField) {
    return {[=](TFldData& f) {
        f.FieldType = iftDomain;
        f.TypeOf = true;
        f.TypeOfTbl = aTable;
        f.TypeOfFld = aField;
    }};
}
// Adds the TYPE OF flag to a domain reference. That flag alone separates P_TYPES.A on the target
// ("TYPE OF D_CODE") from the master's plain "D_CODE".
TType TypeOf(const std::string& aDomain) {
    return Domain(aDomain) + TType{[](TFldData& f) { f.TypeOf = true; }};
}

// Target and master of the procedure and function case: added, dropped, body changed, parameters
// added, removed and retyped (with domains, TYPE OF, defaults, NOT NULL and collations), outputs
// changed under a view, a chain of three callers, a function in a check and in a computed column.
TSide RoutinesTarget() {
    // The second field marks a function, and the last lists what each routine depends on. Some
    // routines exist only here: P_DROP and F_OLD. P3 takes one argument here and two on the
    // master, with P2, P1 and T_BI above it in the chain. X_SWAP is a procedure here but a
    // function on the master.
    TSide s;
    s.Tables = kTables;
    s.Routines = {
        {"P_BODY", false, {}, {Int("N")}, "BEGIN SELECT COUNT(*) FROM T INTO :N; SUSPEND; END", {"T"}},
        {"P_DROP", false, {}, {}, "DECLARE X INTEGER; BEGIN SELECT N FROM P_BODY INTO :X; END", {"P_BODY"}},
        {"F_OLD", true, {Int("X")}, {Ret("INTEGER", Integer())}, "BEGIN RETURN X; END", {}},
        {"P3", false, {Int("A")}, {Int("R")}, "BEGIN R = A; SUSPEND; END", {}},
        {"P2", false, {Int("A")}, {Int("R")}, "BEGIN SELECT R FROM P3(:A) INTO :R; SUSPEND; END", {"P3"}},
        {"P1", false, {}, {Int("R")}, "BEGIN SELECT R FROM P2(1) INTO :R; SUSPEND; END", {"P2"}},
        {"P_RETYPE", false, {Int("A")}, {Int("R")}, "BEGIN R = A; SUSPEND; END", {}},
        {"P_REMOVE", false, {Int("A"), Int("B")}, {}, "BEGIN EXIT; END", {}},
        {"P_CALLS_REMOVE", false, {}, {}, "BEGIN EXECUTE PROCEDURE P_REMOVE(1, 2); END", {"P_REMOVE"}},
        {"P_TYPES", false, {P("A", "TYPE OF D_CODE", TypeOf("D_CODE")), P("B", "TYPE OF COLUMN T.CODE", TypeOfColumn("T", "CODE"))}, {},
         "BEGIN IF (A = B) THEN EXIT; END", {"D_CODE", "T"}},
        {"F_CHK", true, {Int("X")}, {Ret("INTEGER", Integer())}, "BEGIN RETURN X; END", {}},
        {"F_CALC", true, {P("X", "NUMERIC(10,2)", Numeric(10, 2))}, {Ret("NUMERIC(12,2)", Numeric(12, 2))}, "BEGIN RETURN X * 2; END", {}},
        {"P_VIEWED", false, {}, {Int("ID"), P("CODE", "VARCHAR(20)", VarChar(20))},
         "BEGIN FOR SELECT ID, CODE FROM T INTO :ID, :CODE DO SUSPEND; END", {"T"}},
        {"X_SWAP", false, {}, {Int("R")}, "BEGIN R = 1; SUSPEND; END", {}},
    };
    s.Views = {{"V_P", {"ID", "CODE"}, "SELECT ID, CODE FROM P_VIEWED", {"P_VIEWED"}}};
    // The trigger calls P3 with the single argument P3 has on this side.
    s.Triggers = {{"T_BI", "T", "AS DECLARE X INTEGER; BEGIN SELECT R FROM P3(NEW.ID) INTO :X; END", {"P3"}}};
    // The check calls F_CHK and the computed column calls F_CALC, so the table itself uses both
    // functions. The master retypes F_CHK and changes F_CALC's body beneath these uses.
    s.Last = "ALTER TABLE T ADD CONSTRAINT CHK_T CHECK (F_CHK(ID) IS NOT NULL);"
             "ALTER TABLE T ADD DOUBLED COMPUTED BY (F_CALC(AMOUNT))";
    return s;
}

// Some routines exist only on the master: P_NEW, P_NEW_EXIT, which calls P_NEW with
// RETURNING_VALUES, and F_NEW. P_RETYPE moves to BIGINT, P_REMOVE loses B, and P_TYPES gains C, D
// and E with charset, collation, NOT NULL and defaults. P_VIEWED gains AMOUNT, which V_P selects.
TSide RoutinesMaster() {
    TSide s;
    s.Tables = kTables;
    s.Routines = {
        {"P_BODY", false, {}, {Int("N")}, "BEGIN SELECT COUNT(*) FROM T WHERE AMOUNT > 0 INTO :N; SUSPEND; END", {"T"}},
        {"P_NEW", false, {Int("A")}, {Int("R")}, "BEGIN SELECT N FROM P_BODY INTO :R; R = R + A; SUSPEND; END", {"P_BODY"}},
        {"P_NEW_EXIT", false, {}, {}, "DECLARE A INTEGER; BEGIN EXECUTE PROCEDURE P_NEW(1) RETURNING_VALUES :A; END", {"P_NEW"}},
        {"F_NEW", true, {Int("X")}, {Ret("BIGINT", BigInt())}, "BEGIN RETURN X * 10; END", {}},
        {"P3", false, {Int("A"), P("B", "VARCHAR(10)", VarChar(10))}, {Int("R")}, "BEGIN R = A + CHAR_LENGTH(B); SUSPEND; END", {}},
        {"P2", false, {Int("A")}, {Int("R")}, "BEGIN SELECT R FROM P3(:A, 'xy') INTO :R; SUSPEND; END", {"P3"}},
        {"P1", false, {}, {Int("R")}, "BEGIN SELECT R FROM P2(1) INTO :R; SUSPEND; END", {"P2"}},
        {"P_RETYPE", false, {P("A", "BIGINT", BigInt())}, {P("R", "BIGINT", BigInt())}, "BEGIN R = A; SUSPEND; END", {}},
        {"P_REMOVE", false, {Int("A")}, {}, "BEGIN EXIT; END", {}},
        {"P_CALLS_REMOVE", false, {}, {}, "BEGIN EXECUTE PROCEDURE P_REMOVE(1); END", {"P_REMOVE"}},
        {"P_TYPES", false,
         {P("A", "D_CODE", Domain("D_CODE")), P("B", "TYPE OF COLUMN T.CODE", TypeOfColumn("T", "CODE")),
          P("C", "VARCHAR(10) CHARACTER SET UTF8 NOT NULL COLLATE UNICODE_CI", VarChar(10) + CharSet("UTF8") + NotNull() + Collate("UNICODE_CI")),
          P("D", "INTEGER = 5", Integer() + Default("5")), P("E", "INTEGER NOT NULL = 7", Integer() + NotNull() + Default("7"))},
         {}, "BEGIN IF (A = B OR C = 'x') THEN EXIT; END", {"D_CODE", "T"}},
        {"F_CHK", true, {P("X", "BIGINT", BigInt())}, {Ret("BIGINT", BigInt())}, "BEGIN RETURN X + 0; END", {}},
        {"F_CALC", true, {P("X", "NUMERIC(10,2)", Numeric(10, 2))}, {Ret("NUMERIC(12,2)", Numeric(12, 2))}, "BEGIN RETURN X * 3; END", {}},
        {"P_VIEWED", false, {}, {Int("ID"), P("CODE", "VARCHAR(20)", VarChar(20)), P("AMOUNT", "NUMERIC(10,2)", Numeric(10, 2))},
         "BEGIN FOR SELECT ID, CODE, AMOUNT FROM T INTO :ID, :CODE, :AMOUNT DO SUSPEND; END", {"T"}},
        {"X_SWAP", true, {}, {Ret("INTEGER", Integer())}, "BEGIN RETURN 1; END", {}},
    };
    s.Views = {{"V_P", {"ID", "CODE", "AMOUNT"}, "SELECT ID, CODE, AMOUNT FROM P_VIEWED", {"P_VIEWED"}}};
    s.Triggers = {{"T_BI", "T", "AS DECLARE X INTEGER; BEGIN SELECT R FROM P3(NEW.ID, 'a') INTO :X; END", {"P3"}}};
    s.Last = "ALTER TABLE T ADD CONSTRAINT CHK_T CHECK (F_CHK(ID) IS NOT NULL);"
             "ALTER TABLE T ADD DOUBLED COMPUTED BY (F_CALC(AMOUNT))";
    return s;
}

// The script is expected to empty P2 because P3's parameter list changes, and to create F_NEW
// first with a RETURN NULL body. It is also expected to restore P_NEW's body later. The master
// compared with itself must then write no step.
TEST(CompareRoutinesServerTest, ProceduresAndFunctionsOfTheMasterReachTheTarget) {
    TRoutineCase c(RoutinesMaster(), RoutinesTarget());
    c.UpdateAndWitness();
    const std::string script = c.Script();
    EXPECT_NE(script.find("/*  Empty P2 for P3(param list change)  */"), std::string::npos) << script;
    EXPECT_NE(script.find("CREATE FUNCTION F_NEW(X INTEGER)\r\n RETURNS BIGINT\r\n AS\r\n BEGIN RETURN NULL; END"), std::string::npos)
        << script;
    EXPECT_NE(script.find("/* Restore proc. body: P_NEW */"), std::string::npos) << script;
    EXPECT_EQ(StepsForEqualSides(RoutinesMaster()), Texts{});
}

// Packages: a mixed-case package whose header loses a function that a procedure calls and gains
// one that another procedure will call, a package whose body alone changes, a new package called
// by a new procedure, and a dropped package that the target's version of a procedure called.
const char* const kMixedBodyTarget =
    "BEGIN FUNCTION F (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A; END "
    "FUNCTION H (A INTEGER) RETURNS INTEGER AS BEGIN RETURN -A; END "
    "PROCEDURE P (A INTEGER) RETURNS (R INTEGER) AS BEGIN R = A; SUSPEND; END END";
// Compared with the target, F's body changes, H is replaced by G, and P stays the same.
const char* const kMixedBodyMaster =
    "BEGIN FUNCTION F (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A + 1; END "
    "FUNCTION G (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A * A; END "
    "PROCEDURE P (A INTEGER) RETURNS (R INTEGER) AS BEGIN R = A; SUSPEND; END END";

// The same trigger on both sides, calling a function of the package whose header changes.
const TTrigger kPackageTrigger{"T_BI_PKG", "T", "AS BEGIN NEW.AMOUNT = \"Pkg_Mixed\".F(NEW.ID); END", {"Pkg_Mixed"}};

// P_USES_H calls H, which the master's header drops. P_OLD_PKG calls PKG_OLD, which the master
// drops. PKG_BODY differs only in its body (A * 2 against A + A).
TSide PackagesTarget() {
    TSide s;
    s.Tables = kTables;
    s.Routines = {
        {"P_USES_PKG", false, {}, {Int("R")}, "BEGIN SELECT R FROM \"Pkg_Mixed\".P(\"Pkg_Mixed\".F(1)) INTO :R; SUSPEND; END", {"Pkg_Mixed"}},
        {"P_USES_H", false, {}, {Int("R")}, "BEGIN R = \"Pkg_Mixed\".H(1); SUSPEND; END", {"Pkg_Mixed"}},
        {"F_USES_PKG", true, {Int("X")}, {Ret("INTEGER", Integer())}, "BEGIN RETURN PKG_BODY.TWICE(X); END", {"PKG_BODY"}},
        {"P_OLD_PKG", false, {}, {Int("R")}, "BEGIN R = PKG_OLD.ONE(); SUSPEND; END", {"PKG_OLD"}},
    };
    s.Packages = {
        {"Pkg_Mixed",
         "BEGIN FUNCTION F (A INTEGER) RETURNS INTEGER; FUNCTION H (A INTEGER) RETURNS INTEGER; "
         "PROCEDURE P (A INTEGER) RETURNS (R INTEGER); END",
         kMixedBodyTarget, {}},
        {"PKG_BODY", "BEGIN FUNCTION TWICE (A INTEGER) RETURNS INTEGER; END",
         "BEGIN FUNCTION TWICE (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A * 2; END END", {}},
        {"PKG_OLD", "BEGIN FUNCTION ONE RETURNS INTEGER; END", "BEGIN FUNCTION ONE RETURNS INTEGER AS BEGIN RETURN 1; END END", {}},
    };
    s.Triggers = {kPackageTrigger};
    return s;
}

TSide PackagesMaster() {
    TSide s;
    s.Tables = kTables;
    s.Routines = {
        {"P_USES_PKG", false, {}, {Int("R")}, "BEGIN SELECT R FROM \"Pkg_Mixed\".P(\"Pkg_Mixed\".F(1)) INTO :R; SUSPEND; END", {"Pkg_Mixed"}},
        {"P_USES_H", false, {}, {Int("R")}, "BEGIN R = \"Pkg_Mixed\".G(1); SUSPEND; END", {"Pkg_Mixed"}},
        {"F_USES_PKG", true, {Int("X")}, {Ret("INTEGER", Integer())}, "BEGIN RETURN PKG_BODY.TWICE(X); END", {"PKG_BODY"}},
        {"P_OLD_PKG", false, {}, {Int("R")}, "BEGIN R = 1; SUSPEND; END", {}},
        {"P_NEW_PKG", false, {}, {Int("ID")}, "BEGIN FOR SELECT ID FROM PKG_NEW.LIST INTO :ID DO SUSPEND; END", {"PKG_NEW"}},
    };
    s.Packages = {
        {"Pkg_Mixed",
         "BEGIN FUNCTION F (A INTEGER) RETURNS INTEGER; FUNCTION G (A INTEGER) RETURNS INTEGER; "
         "PROCEDURE P (A INTEGER) RETURNS (R INTEGER); END",
         kMixedBodyMaster, {}},
        {"PKG_BODY", "BEGIN FUNCTION TWICE (A INTEGER) RETURNS INTEGER; END",
         "BEGIN FUNCTION TWICE (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A + A; END END", {}},
        {"PKG_NEW", "BEGIN PROCEDURE LIST RETURNS (ID INTEGER); END",
         "BEGIN PROCEDURE LIST RETURNS (ID INTEGER) AS BEGIN FOR SELECT ID FROM T INTO :ID DO SUSPEND; END END", {"T"}},
    };
    s.Triggers = {kPackageTrigger};
    return s;
}

// PKG_OLD must be dropped. "Pkg_Mixed" needs quotes and has its header changed through CREATE OR
// ALTER. PKG_BODY only gets its body recreated.
TEST(CompareRoutinesServerTest, PackagesAndTheProceduresCallingThemReachTheTarget) {
    TRoutineCase c(PackagesMaster(), PackagesTarget());
    c.UpdateAndWitness();
    const std::string script = c.Script();
    EXPECT_NE(script.find("DROP PACKAGE PKG_OLD"), std::string::npos) << script;
    EXPECT_NE(script.find("CREATE OR ALTER PACKAGE \"Pkg_Mixed\"\r\n    AS\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("RECREATE PACKAGE BODY PKG_BODY\r\n    AS\r\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("CREATE OR ALTER PACKAGE PKG_BODY"), std::string::npos) << "an unchanged header stays";
    const Texts steps = c.Steps();
    // at returns steps.size() for a missing step, so the check after next proves that the
    // trigger's restore step exists at all.
    const auto at = [&steps](const std::string& aStep) { return std::find(steps.begin(), steps.end(), aStep) - steps.begin(); };
    // The trigger calls Pkg_Mixed.F, so it is altered before the package header changes and gets
    // its body back afterwards.
    EXPECT_LT(at("T_BI_PKG: alter"), at("Pkg_Mixed: alter")) << script;
    EXPECT_LT(at("Pkg_Mixed: alter"), at("T_BI_PKG: restore body")) << script;
    EXPECT_LT(at("T_BI_PKG: restore body"), static_cast<long>(steps.size())) << script;
    // P_USES_H now calls G(1), which is 1 * 1 = 1. F_USES_PKG(4) gives 4 + 4 = 8 through
    // PKG_BODY's new body.
    EXPECT_EQ(Rows(c.TargetDb, "SELECT R FROM P_USES_H"), Texts{"1"});
    EXPECT_EQ(Rows(c.TargetDb, "SELECT F_USES_PKG(4) FROM RDB$DATABASE"), Texts{"8"});
    c.TargetDb.Execute("INSERT INTO T (ID) VALUES (7)");
    // The trigger sets AMOUNT to F(7), and the master's F gives 7 + 1 = 8, which reads back as
    // 8.00 in NUMERIC(10,2).
    EXPECT_EQ(Rows(c.TargetDb, "SELECT AMOUNT FROM T WHERE ID = 7"), Texts{"8.00"}) << "the trigger has its body back";
    EXPECT_EQ(StepsForEqualSides(PackagesMaster()), Texts{});
}

// These set the passing flag on a field, for the arguments and results of external functions.
TType ByValue() {
    return {[](TFldData& f) { f.FncByValue = true; }};
}
TType ByDescriptor() {
    return {[](TFldData& f) { f.FncByDescriptor = true; }};
}

// External functions: one declared anew, one whose entry point and arguments change (dropped and
// declared again), one dropped. The server here runs no external code, so nothing may call them.
TSide ExternalsTarget() {
    // F_CHANGED takes one INTEGER argument with entry point fn_old. F_GONE exists only on this
    // side.
    TSide s;
    s.Externals = {
        {"F_CHANGED", {Ret("INTEGER", Integer())}, Ret("INTEGER BY VALUE", Integer() + ByValue()), "fn_old", "velmora_udf"},
        {"F_GONE", {Ret("DOUBLE PRECISION", Double())}, Ret("DOUBLE PRECISION BY VALUE", Double() + ByValue()), "fn_gone", "velmora_udf"},
    };
    return s;
}

TSide ExternalsMaster() {
    TSide s;
    // An argument read with the by-value mechanism: the text leaves it out, the server refuses it there.
    s.Externals = {
        {"F_CHANGED", {Ret("INTEGER", Integer() + ByValue()), Ret("VARCHAR(10) BY DESCRIPTOR", VarChar(10) + ByDescriptor())},
         Ret("INTEGER BY VALUE", Integer() + ByValue()), "fn_new", "velmora_udf"},
        {"F_Added", {}, Ret("TIMESTAMP", TimeStamp()), "fn_added", "velmora's udf"},
    };
    return s;
}

TEST(CompareRoutinesServerTest, ExternalFunctionsAreDeclaredRedeclaredAndDropped) {
    TRoutineCase c(ExternalsMaster(), ExternalsTarget());
    c.UpdateAndWitness();
    // The new function is declared first; the changed one is dropped and declared again before the
    // removed one is dropped.
    EXPECT_EQ(c.Steps(), (Texts{"\"F_Added\": create", "F_CHANGED: drop", "F_CHANGED: create", "F_GONE: drop"})) << c.Script();
    const std::string script = c.Script();
    EXPECT_NE(script.find("DECLARE EXTERNAL FUNCTION F_CHANGED\r\nINTEGER, VARCHAR(10) BY DESCRIPTOR\r\nRETURNS INTEGER BY VALUE\r\n"
                          "ENTRY_POINT 'fn_new' MODULE_NAME 'velmora_udf'"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("DECLARE EXTERNAL FUNCTION \"F_Added\"\r\nRETURNS TIMESTAMP\r\nENTRY_POINT 'fn_added' MODULE_NAME 'velmora''s udf'"),
              std::string::npos)
        << script;
    // The master compared with itself must write no step.
    EXPECT_EQ(StepsForEqualSides(ExternalsMaster()), Texts{});
}

}  // namespace
