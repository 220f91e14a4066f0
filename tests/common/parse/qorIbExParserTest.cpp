// The object body parser: what each kind of body links, the Firebird 3 forms that must read
// without error, the error messages with their object prefixes, and bodies met in a script.
#include "qorIbExParserTestKit.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"

#include <gtest/gtest.h>

using namespace qor;
using velmora::test::LinksOf;
using velmora::test::TBodyKit;
using Links = std::set<std::string>;

namespace {

// The schema every TBodyKit is built from, which the case links resolve against. ORDERS.PRICE has
// type D_MONEY, so views reading ORDERS list TDmnData D_MONEY even when they only read QTY or ID.
// RAND is declared as an external function with a built-in's name, and PK has only a header.
// TOTAL, IX_CUST_UPPER and CK_QTY keep expressions that are parsed separately below.
const char* const kSchema = R"(
CREATE DOMAIN D_MONEY AS NUMERIC(15,2);
CREATE GENERATOR G_ORD;
CREATE EXCEPTION E_BAD 'bad';
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUST_ID INTEGER, PRICE D_MONEY, QTY INTEGER,
  TOTAL COMPUTED BY (PRICE * QTY));
CREATE INDEX IX_ORD_CUST ON ORDERS (CUST_ID);
CREATE INDEX IX_CUST_UPPER ON CUSTOMERS COMPUTED BY (UPPER(NAME));
ALTER TABLE ORDERS ADD CONSTRAINT CK_QTY CHECK (QTY > 0 AND PRICE >= 0);
CREATE TABLE T1 (ID INTEGER, X INTEGER);
CREATE TABLE T2 (T1_ID INTEGER, NAME VARCHAR(10), X INTEGER);
DECLARE EXTERNAL FUNCTION UDF_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';
DECLARE EXTERNAL FUNCTION RAND RETURNS DOUBLE PRECISION BY VALUE ENTRY_POINT 'IB_UDF_rand' MODULE_NAME 'ib_udf';
SET TERM ^;
CREATE PROCEDURE SP_GET (A INTEGER) RETURNS (R INTEGER) AS BEGIN R = A; SUSPEND; END^
CREATE FUNCTION F_DOUBLE (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A * 2; END^
CREATE PACKAGE PK AS BEGIN FUNCTION F(A INTEGER) RETURNS INTEGER; PROCEDURE P(A INTEGER); END^
SET TERM ;^
)";

// Selects which object AddObject files to hold the case body.
enum TKind { kProc, kView, kTrigger, kDomainCheck };

// Expected is compared to the parsed links for equality, so a case fails on an extra link as well
// as a missing one.
struct TCase {
    const char* Name;
    TKind Kind;
    const char* Body;
    Links Expected;
    const char* Error = nullptr;  // the first error expected, none when it must parse
    // Cases override this to check forms that one server version accepts and an older one refuses.
    TIBSQLServerVersionType Version = st_Firebird_30;
};

// Files an object of the kind holding aBody (a trigger on ORDERS, a domain with the body as its
// check) and returns it.
TDbObj* AddObject(TBodyKit& aKit, TKind aKind, const std::string& aBody) {
    TObjs& objs = *aKit.Objs();
    switch (aKind) {
        case kProc: {
            // Each kind gets a fixed name (P, V, TRG, D_CHECKED), and the error messages start
            // with these, such as "Procedure P: ".
            auto prc = std::make_unique<TPrcData>(&objs);
            prc->SetObjName("P");
            prc->SetBody(aBody);
            return objs.AddObj(prc);
        }
        case kView: {
            auto viw = std::make_unique<TViwData>(&objs);
            viw->SetObjName("V");
            viw->SetBody(aBody);
            return objs.AddObj(viw);
        }
        case kTrigger: {
            auto trg = std::make_unique<TTrgData>(&objs);
            trg->SetObjName("TRG");
            // The owner is ORDERS, so NEW. and OLD. columns resolve to ORDERS; NEW.PRICE links
            // TFldData ORDERS.PRICE.
            trg->SetOwnName("ORDERS");
            trg->SetBody(aBody);
            return objs.AddObj(trg);
        }
        case kDomainCheck: {
            auto dmn = std::make_unique<TDmnData>(&objs);
            dmn->SetObjName("D_CHECKED");
            dmn->Data()->FieldType = iftInteger;
            // A domain's body is its check, so the text goes into CheckDef rather than SetBody.
            dmn->Data()->CheckDef = aBody;
            return objs.AddObj(dmn);
        }
    }
    // Reached only for a value outside the four kinds.
    return nullptr;
}

// Cases before the "errors" marker must parse with no error. Those after it expect their first
// error to start with the given text. Links read before the error still count:
// MergeConditionBeforeFirebird30 fails at THEN yet links CUSTOMERS, T1 and both ID columns. An
// empty Error text such as "View V: " only checks that the error belongs to that object.
const TCase kCases[] = {
    {"LocalVariableIsNoName", kProc, "DECLARE VARIABLE N INTEGER; BEGIN SELECT COUNT(*) FROM ORDERS INTO :N; END",
     {"TTblData ORDERS"}},
    {"ViewJoinLinksColumnsOfBothTables", kView, "SELECT A.ID, B.NAME FROM T1 A JOIN T2 B ON A.ID = B.T1_ID",
     {"TTblData T1", "TTblData T2", "TFldData T1.ID", "TFldData T2.NAME", "TFldData T2.T1_ID"}},
    {"TriggerContextColumns", kTrigger, "AS BEGIN NEW.PRICE = OLD.PRICE * 2; END", {"TFldData ORDERS.PRICE"}},
    {"ColonMarkedNameInWhere", kProc,
     "DECLARE C INTEGER; BEGIN FOR SELECT CUST_ID FROM ORDERS WHERE ID = :ID INTO :C DO SUSPEND; END",
     {"TTblData ORDERS", "TFldData ORDERS.CUST_ID", "TFldData ORDERS.ID"}},
    {"Generators", kProc, "BEGIN X = GEN_ID(G_ORD, 1); Y = NEXT VALUE FOR G_ORD; END", {"TGnrData G_ORD"}},
    {"ExceptionsWithParameters", kProc,
     "BEGIN EXCEPTION E_BAD; EXCEPTION E_BAD 'text ' || 1; EXCEPTION E_BAD USING (1, 'a'); "
     "WHEN EXCEPTION E_BAD, SQLCODE -803, GDSCODE lock_conflict DO EXCEPTION; END",
     {"TExcData E_BAD"}},
    {"ProcedureCall", kProc, "BEGIN EXECUTE PROCEDURE SP_GET(1) RETURNING_VALUES :R; EXECUTE PROCEDURE SP_GET 2; END",
     {"TPrcData SP_GET"}},
    {"SelectableProcedureColumns", kView, "SELECT S.R FROM SP_GET(1) S", {"TPrcData SP_GET"}},
    {"PsqlFunctionCall", kProc, "BEGIN X = F_DOUBLE(2); END", {"TPrcData F_DOUBLE"}},
    {"PackageRoutineCalls", kProc, "BEGIN X = PK.F(1); EXECUTE PROCEDURE PK.P(2); END", {"TPkgData PK"}},
    {"ExternalFunctionCall", kProc, "BEGIN X = UDF_ABS(-1); END", {"TUdfData UDF_ABS"}},
    {"PlanIndex", kView, "SELECT ID FROM ORDERS PLAN (ORDERS INDEX (IX_ORD_CUST))",
     {"TTblData ORDERS", "TFldData ORDERS.ID", "TIdxData IX_ORD_CUST", "TDmnData D_MONEY"}},
    {"CaretIsNotEqualInsideBody", kProc, "BEGIN IF (A ^= 1 AND B ~= 2 AND C != 3) THEN EXIT; END", {}},
    {"WindowFunctionsAndFrames", kView,
     "SELECT ID, LAG(QTY) OVER (PARTITION BY CUST_ID ORDER BY ID), LEAD(QTY, 2, 0) OVER (ORDER BY ID DESC NULLS LAST), "
     "NTH_VALUE(QTY, 2) FROM FIRST OVER (ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), "
     "FIRST_VALUE(QTY) OVER (), LAST_VALUE(QTY) OVER (PARTITION BY CUST_ID), SUM(QTY) OVER (PARTITION BY CUST_ID), "
     "ROW_NUMBER() OVER (ORDER BY ID), RANK() OVER (ORDER BY QTY) FROM ORDERS",
     {"TTblData ORDERS", "TFldData ORDERS.ID", "TFldData ORDERS.QTY", "TFldData ORDERS.CUST_ID", "TDmnData D_MONEY"}},
    {"BuiltInsWithSpecialSyntax", kView,
     "SELECT SUBSTRING(NAME SIMILAR '%' ESCAPE '#'), SUBSTRING(NAME FROM 2 FOR 3), TRIM(BOTH ' ' FROM NAME), "
     "POSITION('a' IN NAME), OVERLAY(NAME PLACING 'x' FROM 1 FOR 2), DATEADD(DAY, 1, CURRENT_DATE), "
     "DATEADD(1 DAY TO CURRENT_DATE), DATEDIFF(DAY FROM CURRENT_DATE TO CURRENT_DATE), EXTRACT(YEAR FROM CURRENT_DATE), "
     "CAST(ID AS TYPE OF COLUMN ORDERS.QTY), CAST(ID AS D_MONEY), CAST(ID AS VARCHAR(10)), DECODE(ID, 1, 'a', 'b'), "
     "IIF(ID > 1, 1, 0), COALESCE(NAME, ''), NULLIF(ID, 0), HASH(NAME), LIST(DISTINCT NAME, ','), "
     "CASE WHEN ID IS NOT DISTINCT FROM 1 THEN 1 ELSE 0 END, CASE ID WHEN 1 THEN 'a' END, "
     "(ID > 0) IS NOT TRUE, TIMESTAMP '2020-01-01 00:00' FROM CUSTOMERS",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.ID", "TFldData CUSTOMERS.NAME", "TFldData ORDERS.QTY",
      "TDmnData D_MONEY"}},
    {"RecursiveCteAndDerivedTable", kView,
     "WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < 5) "
     "SELECT D.C, R.N FROM R, (SELECT COUNT(*) C FROM ORDERS) D",
     {"TTblData ORDERS"}},
    {"CorrelatedSubqueryInSelectList", kView,
     "SELECT C.NAME, (SELECT MAX(O.QTY) FROM ORDERS O WHERE O.CUST_ID = C.ID) FROM CUSTOMERS C",
     {"TTblData CUSTOMERS", "TTblData ORDERS", "TFldData CUSTOMERS.NAME", "TFldData CUSTOMERS.ID",
      "TFldData ORDERS.QTY", "TFldData ORDERS.CUST_ID", "TDmnData D_MONEY"}},
    {"UpdateOrInsertMatchingReturning", kProc,
     "BEGIN UPDATE OR INSERT INTO CUSTOMERS (ID, NAME) VALUES (1, 'a') MATCHING (ID) RETURNING ID INTO :X; END",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.ID", "TFldData CUSTOMERS.NAME"}},
    {"MergeLinksTargetSourceAndColumns", kProc,
     "BEGIN MERGE INTO CUSTOMERS C USING ORDERS O ON C.ID = O.CUST_ID WHEN MATCHED AND O.QTY > 0 THEN "
     "UPDATE SET NAME = 'x' WHEN MATCHED THEN DELETE WHEN NOT MATCHED THEN INSERT (ID) VALUES (O.CUST_ID); END",
     {"TTblData CUSTOMERS", "TTblData ORDERS", "TFldData CUSTOMERS.ID", "TFldData CUSTOMERS.NAME",
      "TFldData ORDERS.CUST_ID", "TFldData ORDERS.QTY"}},
    {"ExecuteStatementOptions", kProc,
     "BEGIN EXECUTE STATEMENT ('select 1 from x where a = :a') (a := 1) WITH AUTONOMOUS TRANSACTION "
     "AS USER 'u' PASSWORD 'p' ROLE 'r' ON EXTERNAL DATA SOURCE 'db' INTO :X; "
     "FOR EXECUTE STATEMENT 'select 1 from y' INTO :X DO SUSPEND; IN AUTONOMOUS TRANSACTION DO POST_EVENT 'e'; END",
     {}},
    {"ScrollableCursorAndCurrentOf", kProc,
     "DECLARE C SCROLL CURSOR FOR (SELECT ID FROM CUSTOMERS); BEGIN OPEN C; FETCH ABSOLUTE 2 FROM C INTO :X; "
     "FETCH PRIOR FROM C INTO :X; FETCH C INTO :X; UPDATE CUSTOMERS SET NAME = 'n' WHERE CURRENT OF C; "
     "DELETE FROM CUSTOMERS WHERE CURRENT OF C; CLOSE C; END",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.ID", "TFldData CUSTOMERS.NAME"}},
    {"LabelsLeaveContinue", kProc,
     "BEGIN L1: WHILE (1 = 1) DO BEGIN IF (X IS NOT DISTINCT FROM 1) THEN LEAVE L1; IF (B IS TRUE) THEN CONTINUE; "
     "BREAK; END END",
     {}},
    {"SubRoutinesLinkWhatTheyUse", kProc,
     "DECLARE FUNCTION SUBF (A INTEGER) RETURNS INTEGER AS BEGIN RETURN (SELECT COUNT(*) FROM ORDERS); END "
     "DECLARE PROCEDURE SUBP AS BEGIN DELETE FROM CUSTOMERS; END "
     "BEGIN X = SUBF(1); EXECUTE PROCEDURE SUBP; END",
     {"TTblData ORDERS", "TTblData CUSTOMERS"}},
    {"ForSelectAsCursorWithoutInto", kProc,
     "BEGIN FOR SELECT ID, NAME FROM CUSTOMERS AS CURSOR C DO BEGIN X = C.NAME; END "
     "FOR SELECT ID FROM CUSTOMERS INTO :X AS CURSOR D DO DELETE FROM CUSTOMERS WHERE CURRENT OF D; END",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.ID", "TFldData CUSTOMERS.NAME"}},
    {"AlternateQuoting", kView, "SELECT NAME || q'{it's}' || Q'!a'b!' || q'(x)' FROM CUSTOMERS",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.NAME"}},
    {"ViewUsesDomainsOfTheTablesColumns", kView, "SELECT QTY FROM ORDERS",
     {"TTblData ORDERS", "TFldData ORDERS.QTY", "TDmnData D_MONEY"}},
    {"SubRoutineGoesBeforeStoredRoutine", kProc,
     "DECLARE PROCEDURE SP_GET (X INTEGER) AS BEGIN X = X + 1; END "
     "DECLARE FUNCTION F_DOUBLE (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X * 2; END "
     "BEGIN EXECUTE PROCEDURE SP_GET (1); R = F_DOUBLE(2); END",
     {}},
    {"VariableInitialValues", kProc,
     "DECLARE X INTEGER = GEN_ID(G_ORD, 1) + 1; DECLARE VARIABLE Y TYPE OF COLUMN ORDERS.QTY NOT NULL "
     "DEFAULT (SELECT MAX(QTY) FROM ORDERS); DECLARE Z D_MONEY; BEGIN END",
     {"TGnrData G_ORD", "TFldData ORDERS.QTY", "TTblData ORDERS", "TDmnData D_MONEY"}},
    {"QueryClausesAndPredicates", kView,
     "SELECT FIRST 10 SKIP (1 + 1) DISTINCT T1.ID, COUNT(T2.X) FROM T1 LEFT OUTER JOIN T2 ON T2.T1_ID = T1.ID "
     "NATURAL JOIN CUSTOMERS CROSS JOIN (SELECT Q FROM (SELECT 1 AS Q FROM RDB$DATABASE) D) AS DD (QQ) "
     "WHERE T1.X IN (SELECT QTY FROM ORDERS) AND EXISTS (SELECT * FROM ORDERS WHERE CUST_ID = T1.ID) "
     "AND T2.NAME LIKE 'a%' ESCAPE '!' AND T2.NAME STARTING WITH 'a' AND T2.NAME CONTAINING 'b' "
     "AND T2.NAME SIMILAR TO '[a-z]*' AND T1.X BETWEEN 1 AND 2 AND T1.X > ALL (SELECT ID FROM CUSTOMERS) "
     "AND T1.X = SOME (SELECT ID FROM CUSTOMERS) AND SINGULAR (SELECT ID FROM CUSTOMERS) AND (T1.X > 1) IS UNKNOWN "
     "AND NOT (T1.X NOT IN (1, 2)) AND T1.X IS NOT NULL AND RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') <> '' "
     "AND CURRENT_TIMESTAMP(3) > TIMESTAMP 'NOW' AND T1.X !> 5 AND T1.X ^< 0 "
     "GROUP BY T1.ID HAVING COUNT(*) > 1 "
     "UNION DISTINCT SELECT ID, 1 FROM CUSTOMERS ORDER BY 1 DESC NULLS FIRST OFFSET 1 ROWS FETCH NEXT 5 ROWS ONLY",
     {"TTblData T1", "TTblData T2", "TTblData CUSTOMERS", "TTblData ORDERS", "TFldData T1.ID", "TFldData T1.X",
      "TFldData T2.X", "TFldData T2.T1_ID", "TFldData T2.NAME", "TFldData ORDERS.QTY", "TFldData ORDERS.CUST_ID",
      "TFldData CUSTOMERS.ID", "TDmnData D_MONEY"}},
    {"StatementForms", kProc,
     "DECLARE C CURSOR FOR (SELECT ID FROM T1 FOR UPDATE OF X WITH LOCK); "
     "BEGIN SELECT FIRST 1 ID FROM T1 ORDER BY ID ROWS 1 TO 5 INTO :X; "
     "DELETE FROM T2 WHERE X = 1 RETURNING OLD.NAME INTO :N; UPDATE T2 A SET A.X = A.X + 1 WHERE A.NAME = 'a' "
     "ROWS 1 RETURNING NEW.X INTO :X; INSERT INTO T2 DEFAULT VALUES; INSERT INTO T2 (X) SELECT X FROM T1; "
     "WHEN SQLSTATE '23000', GDSCODE unique_key_violation DO BEGIN X = SQLCODE + ROW_COUNT; END "
     "WHEN ANY DO EXCEPTION E_BAD 'x' || SQLSTATE; END",
     {"TTblData T1", "TTblData T2", "TFldData T1.ID", "TFldData T1.X", "TFldData T2.X", "TFldData T2.NAME",
      "TExcData E_BAD"}},
    {"VariableNamedLikeGenerator", kProc, "DECLARE G_ORD INTEGER = 0; BEGIN G_ORD = G_ORD + 1; END", {}},
    {"DomainCheckValueAndSubquery", kDomainCheck, "(VALUE IN (SELECT ID FROM CUSTOMERS))",
     {"TTblData CUSTOMERS", "TFldData CUSTOMERS.ID"}},
    {"ExtractWeekFromFirebird21", kView, "SELECT EXTRACT(WEEK FROM CURRENT_DATE) FROM T1", {"TTblData T1"}, nullptr,
     st_Firebird_21},
    {"WindowFunctionFromFirebird30", kView, "SELECT ROW_NUMBER() OVER (ORDER BY X) FROM T1",
     {"TTblData T1", "TFldData T1.X"}},
    {"BuiltInOnItsServers", kProc, "BEGIN X = RAND() + PI() + LPAD('a', 2) + COT(1) + LEFT('ab', 1); END", {}},
    {"BuiltInBeforeItsServersIsACall", kProc, "BEGIN X = RAND() + LPAD('a', 2); END", {"TUdfData RAND"}, nullptr,
     st_Firebird_20},
    {"Firebird4Forms", kProc,
     "BEGIN X = FIRST_DAY(OF MONTH FROM CURRENT_DATE) - LAST_DAY(OF YEAR FROM CURRENT_DATE); "
     "X = HASH('a' USING SHA256) || ENCRYPT('a' USING AES MODE OFB KEY 'k' IV 'i') "
     "|| DECRYPT('b' USING CHACHA20 KEY 'k' IV 'i' CTR_LITTLE_ENDIAN CTR_LENGTH 64 COUNTER 1) "
     "|| RSA_ENCRYPT('a' KEY 'k' LPARAM 'l' HASH SHA256) || RSA_SIGN('a' KEY 'k' HASH SHA256 SALT_LENGTH 8); "
     "X = RSA_VERIFY('a' SIGNATURE 's' KEY 'k'); SET DECFLOAT BIND NATIVE; SET DECFLOAT ROUND CEILING; "
     "SET DECFLOAT TRAPS TO DIVISION_BY_ZERO, INVALID_OPERATION; SET INT128 BIND NUMERIC(18, 2); "
     "SET DECFLOAT BIND BIGINT, 2; SET SESSION IDLE TIMEOUT 5 MINUTE; SET STATEMENT TIMEOUT TO 10; "
     "SET LOCAL_TIMEOUT 1; SET TIME ZONE 'UTC'; SET TIME ZONE LOCAL; SET TIME ZONE BIND NATIVE; SET ROLE 'R'; "
     "SET TRUSTED ROLE; ALTER SESSION RESET; END",
     {}, nullptr, st_Firebird_40},
    {"NewStarInFirebird4", kTrigger, "AS BEGIN NEW.* = OLD.*; END", {"TTblData ORDERS"}, nullptr, st_Firebird_40},
    // errors
    {"NewStarBeforeFirebird4", kTrigger, "AS BEGIN NEW.* = 1; END", {"TTblData ORDERS"}, "Trigger TRG: "},
    {"AlterSessionBeforeFirebird4", kProc, "BEGIN ALTER SESSION RESET; END", {},
     "Procedure P: Unknown ALTER-statement"},
    {"SetRoleBeforeFirebird4", kProc, "BEGIN SET ROLE 'R'; END", {}, "Procedure P: Unknown SET-statement"},
    {"DecfloatSetting", kProc, "BEGIN SET DECFLOAT PRECISION 16; END", {},
     "Procedure P: Unknown SET-statement for DECFLOAT", st_Firebird_40},
    {"MergeConditionBeforeFirebird30", kProc,
     "BEGIN MERGE INTO CUSTOMERS C USING T1 ON C.ID = T1.ID WHEN MATCHED AND T1.X > 0 THEN DELETE; END",
     {"TTblData CUSTOMERS", "TTblData T1", "TFldData CUSTOMERS.ID", "TFldData T1.ID"}, "Procedure P: Must be: THEN",
     st_Firebird_25},
    {"DateAddFormBeforeFirebird20", kView, "SELECT DATEADD(1 DAY TO X) FROM T1", {}, "View V: ",
     st_FireBird_15},
    {"NoWindowFunctionBeforeFirebird30", kView, "SELECT ROW_NUMBER() OVER (ORDER BY X) FROM T1", {}, "View V: ",
     st_Firebird_25},
    {"NewOutsideTrigger", kProc, "BEGIN NEW.X = 1; END", {},
     "Procedure P: NEW./OLD. context variable is not into trigger body."},
    {"AutonomousMisspelt", kProc, "BEGIN IN AUTONOMOS TRANSACTION DO X = 1; END", {},
     "Procedure P: AUTONOMOUS expected, but AUTONOMOS found."},
    {"NoAssignment", kProc, "BEGIN X + 1; END", {}, "Procedure P: Invalid statement (? assignment)"},
    {"ExtractWeekBeforeFirebird21", kView, "SELECT EXTRACT(WEEK FROM CURRENT_DATE) FROM T1", {"TTblData T1"},
     "View V: Invalid <part> in EXTRACT(part FROM value) function.", st_Firebird_20},
    {"DateDiffUnit", kView, "SELECT DATEDIFF(FORTNIGHT, CURRENT_DATE, CURRENT_DATE) FROM T1", {"TTblData T1"},
     "View V: Invalid timestamp part in DATEDIFF function."},
    {"WithNeitherLockNorCheck", kView, "SELECT ID FROM T1 WITH CASCADE", {"TTblData T1", "TFldData T1.ID"},
     "View V: Must be: WITH LOCK / WITH CHECK OPTION"},
    {"PlanSymbol", kView, "SELECT ID FROM T1 PLAN (T1 NATURAL, 5)", {"TTblData T1", "TFldData T1.ID"},
     "View V: Invalid symbol in PLAN-expression: "},
    {"IsWithoutNull", kView, "SELECT ID FROM T1 WHERE X IS 5", {"TTblData T1", "TFldData T1.ID", "TFldData T1.X"},
     "View V: Must be: NULL/DISTINCT FROM."},
    {"ForWithoutQuery", kProc, "BEGIN FOR X = 1 DO EXIT; END", {}, "Procedure P: Must be: SELECT / EXECUTE / WITH"},
    {"ExecuteWhat", kProc, "BEGIN EXECUTE FUNCTION F; END", {}, "Procedure P: Must be: PROCEDURE / STATEMENT."},
    {"UnknownSet", kProc, "BEGIN SET TRANSACTION; END", {}, "Procedure P: Unknown SET-statement"},
    {"UnknownAlter", kProc, "BEGIN ALTER TABLE T1; END", {}, "Procedure P: Unknown ALTER-statement"},
};

// An empty fixture, parameterised over TCase.
class BodyCases : public ::testing::TestWithParam<TCase> {};

// Each case builds its own kit, so objects and errors from one case never reach another.
TEST_P(BodyCases, LinksAndMessages) {
    const TCase& c = GetParam();
    TBodyKit kit(kSchema, c.Version);
    TDbObj* obj = AddObject(kit, c.Kind, c.Body);
    ASSERT_NE(obj, nullptr);
    bool ok = false;
    EXPECT_EQ(kit.Parse(*obj, &ok), c.Expected);
    if (!c.Error) {
        EXPECT_TRUE(ok);
        // The streamed front() is evaluated only when the expectation fails, which is when the
        // list is non-empty.
        EXPECT_TRUE(kit.Errors().empty()) << kit.Errors().front();
    } else {
        EXPECT_FALSE(ok);
        ASSERT_FALSE(kit.Errors().empty());
        // rfind with start 0 searches only at position 0, making it a prefix test. "Trigger TRG: "
        // matches any first error that begins with it, and LastBodyErrors must begin the same way.
        EXPECT_EQ(kit.Errors().front().rfind(c.Error, 0), 0u) << kit.Errors().front();
        EXPECT_EQ(kit.Parser.LastBodyErrors().rfind(c.Error, 0), 0u);
    }
}

// Each instantiation is named after the case's Name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(IbExParser, BodyCases, ::testing::ValuesIn(kCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The expressions the script kept as text: a computed column, an expression index, a check.
TEST(IbExParser, TableExpressionsLinkTheirColumns) {
    TBodyKit kit(kSchema);
    TObjs& objs = *kit.Objs();
    TFldData* total = objs.GetTableField("ORDERS", "TOTAL");
    ASSERT_NE(total, nullptr);
    // The script must have kept the computed-by text as the field's body, or there is nothing to
    // parse.
    ASSERT_FALSE(total->Body().empty());
    // TOTAL is PRICE * QTY, so exactly those two columns are linked.
    EXPECT_EQ(kit.Parse(*total), (Links{"TFldData ORDERS.PRICE", "TFldData ORDERS.QTY"}));
    TIdxData* idx = objs.GetIndex("IX_CUST_UPPER");
    ASSERT_NE(idx, nullptr);
    EXPECT_TRUE(kit.Parse(*idx).count("TFldData CUSTOMERS.NAME"));
    TCtrData* check = objs.GetConstraint("CK_QTY");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(kit.Parse(*check).count("TFldData ORDERS.QTY"));
    // Errors gather across the three parses, so a single check at the end covers all of them.
    EXPECT_TRUE(kit.Errors().empty());
}

TEST(IbExParser, ValueIsNoFactorOfATableCheck) {
    TBodyKit kit(kSchema);
    TCtrData* check = kit.Objs()->GetConstraint("CK_QTY");
    ASSERT_NE(check, nullptr);
    // The table check's body is replaced with one using VALUE, which only a domain check may use.
    check->SetBody("(VALUE > 0)");
    // ok starts true, so the expectation below holds only if Parse itself sets it false.
    bool ok = true;
    kit.Parse(*check, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(kit.Errors().empty());
    // The whole message is compared, with the constraint prefix and the factor named in brackets.
    EXPECT_EQ(kit.Errors().front(), "Check-constraint CK_QTY: Invalid factor in expression (VALUE)");
}

// An error in one body costs nothing of the bodies read after it; only the first error of the
// parser is shown, every one is recorded.
TEST(IbExParser, EachBodyIsReadOnItsOwnTerms) {
    TBodyKit kit(kSchema);
    // Two faults in one body: NEW. outside a trigger, then a statement with no assignment.
    TDbObj* broken = AddObject(kit, kProc, "BEGIN NEW.X = 1; X + 1; END");
    TDbObj* view = AddObject(kit, kView, "SELECT X FROM T1");
    // ParseObjBody is called directly on the parser rather than through kit.Parse.
    EXPECT_FALSE(kit.Parser.ParseObjBody(*broken));
    // Both errors are recorded, but only the first one goes through to Shown.
    EXPECT_EQ(kit.Errors().size(), 2u);
    EXPECT_EQ(kit.Shown.size(), 1u);
    EXPECT_NE(kit.Shown.front().find("Procedure P: NEW./OLD."), std::string::npos);
    // The view parsed after the broken procedure still succeeds, with its exact links.
    EXPECT_TRUE(kit.Parser.ParseObjBody(*view));
    EXPECT_EQ(LinksOf(*view), (Links{"TTblData T1", "TFldData T1.X"}));
}

// Outside text may nest without bound: the parser refuses the depth with an error instead of
// running out of stack, both on a stored body and on a script carrying it.
TEST(IbExParser, DeepNestingIsRefused) {
    // The depth is high enough to exhaust the stack of a parser that recursed once per level
    // without a limit.
    constexpr int kDepth = 100000;
    const std::string open(kDepth, '('), close(kDepth, ')');
    std::string blocks;
    // Only the BEGINs are written, with no END. The expected error is about depth, not the missing
    // END.
    for (int i = 0; i < kDepth; ++i) blocks += "BEGIN ";
    struct TDeep {
        TKind Kind;
        std::string Body;
        const char* Error;
    };
    const TDeep bodies[] = {
        {kProc, "BEGIN X = " + open + "1" + close + "; END", "Nesting too deep."},
        {kProc, blocks, "Nesting too deep."},
        {kView, "SELECT " + open + "SELECT 1 FROM T1" + close + " FROM T1", "Nesting too deep."},
        {kView, "SELECT 1 FROM " + open + "T1" + close, "Nesting too deep."},
        {kDomainCheck, open + "VALUE" + close, "Nesting too deep."},
        // Nothing but errors: the body stops reporting them (each one costs a look at all before it).
        {kProc, "BEGIN " + close + " END", "Too many errors."},
    };
    // A fresh kit per body keeps one body's errors out of the next body's count.
    for (const auto& [kind, body, error] : bodies) {
        TBodyKit kit(kSchema);
        bool ok = true;
        kit.Parse(*AddObject(kit, kind, body), &ok);
        EXPECT_FALSE(ok);
        ASSERT_FALSE(kit.Errors().empty());
        // The error text may appear anywhere in LastBodyErrors, not just at its start.
        EXPECT_NE(kit.Parser.LastBodyErrors().find(error), std::string::npos) << kit.Errors().front();
        // However many faults a body holds, at most 101 errors are recorded. The body of 100000
        // closing brackets ends with "Too many errors.".
        EXPECT_LE(kit.Errors().size(), 101u);
        // The script pass has no expectations of its own: it must only return. A no-op statement
        // callback is installed first, as in the later script test.
        kit.Parser.OnAddStatement = [](TObject*, const std::string&, TStatType, const std::string&, TDbObject,
                                       TDbOperation, const std::string&, TStatement*&) {};
        // SET TERM ^ keeps the semicolons inside the bodies from ending the CREATE statements.
        kit.Parser.ParseScript({"SET TERM ^;", "CREATE PROCEDURE P2 AS " + body + "^",
                                "CREATE VIEW V2 AS " + body + "^"},
                               kit.Objs());
    }
}

// A parameter is a name of the body: one named like a generator is no use of it.
TEST(IbExParser, ParameterNamedLikeGenerator) {
    TBodyKit kit(kSchema);
    // G_ORD here is read as a value. Without a parameter of that name it would resolve to the
    // schema's generator.
    auto* prc = static_cast<TPrcData*>(AddObject(kit, kProc, "BEGIN R = G_ORD + 1; END"));
    for (TFldList* list : {&prc->Params, &prc->Returns}) {
        auto param = std::make_unique<TFldData>(kit.Objs(), prc);
        // The first list, Params, gets G_ORD, and Returns gets R, the name the body assigns.
        param->SetObjName(list == &prc->Params ? "G_ORD" : "R");
        param->FieldType = iftInteger;
        list->Add(std::move(param));
    }
    // Both names resolve to the procedure's own parameters, so nothing is linked.
    EXPECT_EQ(kit.Parse(*prc), Links{});
}

TEST(IbExParser, PackageHeaderAndBody) {
    TBodyKit kit(kSchema);
    TPkgData* pkg = kit.Objs()->GetPackage("PK");
    ASSERT_NE(pkg, nullptr);
    pkg->SetBody(
        "BEGIN FUNCTION F(A INTEGER) RETURNS INTEGER AS BEGIN RETURN (SELECT COUNT(*) FROM ORDERS); END "
        "PROCEDURE P(A INTEGER) AS DECLARE I INTEGER; BEGIN I = F_DOUBLE(A); EXCEPTION E_BAD; END END");
    bool ok = false;
    EXPECT_EQ(kit.Parse(*pkg, &ok), (Links{"TTblData ORDERS", "TPrcData F_DOUBLE", "TExcData E_BAD"}));
    EXPECT_TRUE(ok) << kit.Parser.LastBodyErrors();
}

TEST(IbExParser, DomainCheckAndDefaultAreBothRead) {
    TBodyKit kit(kSchema);
    auto* dmn = static_cast<TDmnData*>(AddObject(kit, kDomainCheck, "(VALUE > 0)"));
    // The check names no object, so the generator link can only come from the default.
    dmn->Data()->SetDefValue("NEXT VALUE FOR G_ORD");
    EXPECT_EQ(kit.Parse(*dmn), (Links{"TGnrData G_ORD"}));
    EXPECT_TRUE(kit.Errors().empty());
}

// Read as a script, a body is parsed as its statement is read: without SET TERM the procedure
// ends at END and the statement at the ";" after it.
TEST(IbExParser, ScriptWithoutSetTerm) {
    // An empty schema: every object here comes from the script.
    TBodyKit kit("");
    kit.Parser.OnAddStatement = [](TObject*, const std::string&, TStatType, const std::string&, TDbObject,
                                   TDbOperation, const std::string&, TStatement*&) {};
    // Each string is one statement. With no SET TERM, the procedure statement must end at its END
    // followed by ";".
    kit.Parser.ParseScript({"SET SQL DIALECT 3;", "CREATE TABLE T (X INTEGER);",
                            "CREATE PROCEDURE P AS BEGIN X = 1; END;", "CREATE VIEW V AS SELECT X FROM T;",
                            "CREATE GENERATOR G;"},
                           kit.Objs());
    EXPECT_TRUE(kit.Errors().empty()) << kit.Errors().front();
    TPrcData* prc = kit.Objs()->GetProcedure("P");
    ASSERT_NE(prc, nullptr);
    // The stored body stops at END, without the terminating ";".
    EXPECT_EQ(prc->Body(), "BEGIN X = 1; END");
    TViwData* viw = kit.Objs()->GetView("V");
    ASSERT_NE(viw, nullptr);
    EXPECT_EQ(LinksOf(*viw), (Links{"TTblData T", "TFldData T.X"}));
    // The generator after the procedure and view is still created, so reading went on past the
    // body.
    EXPECT_NE(kit.Objs()->GetGenerator("G"), nullptr);
}

TEST(IbExParser, ScriptDdlTriggerHeaderAndBody) {
    TBodyKit kit("");
    // No statement callback is set here, unlike the script test above.
    kit.Parser.ParseScript({"SET SQL DIALECT 3;", "CREATE TABLE T (X INTEGER);", "CREATE GENERATOR G;", "SET TERM ^;",
                            "CREATE TRIGGER TRG_DDL ACTIVE AFTER CREATE TABLE OR DROP PACKAGE BODY POSITION 1 AS "
                            "BEGIN INSERT INTO T (X) VALUES (GEN_ID(G, 1)); END^",
                            "CREATE TRIGGER TRG_ANY BEFORE ANY DDL STATEMENT AS BEGIN END^", "SET TERM ;^"},
                           kit.Objs());
    EXPECT_TRUE(kit.Errors().empty()) << kit.Errors().front();
    TTrgData* trg = kit.Objs()->GetTrigger("TRG_DDL");
    ASSERT_NE(trg, nullptr);
    // The header names DDL events rather than a table, which makes this a DDL trigger.
    EXPECT_TRUE(trg->IsDDLTrigger());
    // The event text is rebuilt from the header, from the phase through its last event and without
    // POSITION.
    EXPECT_EQ(trg->TriggerEventText(), "AFTER CREATE TABLE OR DROP PACKAGE BODY");
    // The set is exact: the inserted table, its column and the generator used by GEN_ID.
    EXPECT_EQ(LinksOf(*trg), (Links{"TTblData T", "TFldData T.X", "TGnrData G"}));
    TTrgData* any = kit.Objs()->GetTrigger("TRG_ANY");
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->TriggerEventText(), "BEFORE ANY DDL STATEMENT");
}

// A domain's check is read once the whole script is: it may name a table created before it.
TEST(IbExParser, ScriptDomainCheckIsLinked) {
    TBodyKit kit("");
    // The check's subquery names CURRENCY through alias C, and both columns must resolve through
    // that alias.
    kit.Parser.ParseScript({"SET SQL DIALECT 3;", "CREATE TABLE CURRENCY (CODE CHAR(3), RATE INTEGER);",
                            "CREATE DOMAIN D_KNOWN AS CHAR(3) CHECK (VALUE IN (SELECT C.CODE FROM CURRENCY C "
                            "WHERE C.RATE IS NOT NULL));"},
                           kit.Objs());
    EXPECT_TRUE(kit.Errors().empty()) << kit.Errors().front();
    TDmnData* dmn = kit.Objs()->GetDomain("D_KNOWN");
    ASSERT_NE(dmn, nullptr);
    // The set is exact: the table and both columns the subquery reads.
    EXPECT_EQ(LinksOf(*dmn), (Links{"TTblData CURRENCY", "TFldData CURRENCY.CODE", "TFldData CURRENCY.RATE"}));
}

}  // namespace
