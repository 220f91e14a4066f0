// The Firebird script parser: the statements it reports, the objects it files, the options a
// script sets, INPUT, descriptions, grants, duplicate keys and its error messages.
#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorDBStructure.h"
#include "qorDatabaseStatementCases.h"
#include "qorIbParser.h"
#include "qorObjs.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <tuple>

using namespace qor;

namespace {

using Reported = std::tuple<int, std::string, int, int, std::string>;  // kind, name, operation, object kind, owner
using Lines = std::vector<std::string>;

// A parser over a fresh Firebird 3 collection that records statements and shown errors.
struct TParse {
    // Firebird dialect and type rules are read from this collection's server options, and Objs()
    // hands its metadata to every Run, so objects and options from one Run are still there for the
    // next.
    TDBStructure Structure;
    TIbParser Parser;
    // One tuple per OnAddStatement call, in the order the parser reports them; Texts holds the
    // matching statement text at the same index.
    std::vector<Reported> Statements;
    std::vector<std::string> Texts;
    // Only the texts passed to OnErrorMessage land here; the error case test expects exactly one
    // entry per failing script, and warnings never reach it.
    Lines Shown;

    // The server version must be set here, before any Run, because it decides which words are data
    // types; TypeWordsFollowTheServerVersion builds a new TParse for each version for that reason.
    explicit TParse(TIBSQLServerVersionType aVersion = st_Firebird_30) {
        Structure.SetDatabaseType(dbInterBase);
        Structure.IBServerOptions()->SQLServerVersion = aVersion;
        Parser.OnErrorMessage = [this](TObject*, const std::string& t) { Shown.push_back(t); };
        // The callback passes the object kind before the operation, while Reported stores the
        // operation first; the emplace below swaps them. The trailing TStatement out-parameter is
        // left as the parser gave it.
        Parser.OnAddStatement = [this](TObject*, const std::string& aText, TStatType aTyp, const std::string& aName,
                                       TDbObject aKind, TDbOperation aOperation, const std::string& aOwner,
                                       TStatement*&) {
            Statements.emplace_back(aTyp, aName, aOperation, aKind, aOwner);
            Texts.push_back(aText);
        };
    }
    // Each call parses one new script into the same collection: the dialect starts again at 1,
    // while the terminator, connection options and filed objects carry over from earlier calls.
    TParse& Run(const std::string& aScript) {
        Parser.ParseScript({aScript}, Objs());
        return *this;
    }
    TObjs* Objs() { return Structure.Metadata(); }
    // Errors come from the parser's message manager rather than from Shown. A failing script can
    // file more than one error while showing only one, as the generator test with Firebird 2.0
    // shows.
    Lines Errors() const {
        Lines errors;
        for (const auto& m : Parser.MsgManager().Messages())
            if (m->MsgType == mt_Err) errors.push_back(m->Msg);
        return errors;
    }
    // Warnings are filed with type mt_Wrn in the same manager. They are never passed to
    // OnErrorMessage, which SecondPrimaryKeyIsWarnedAboutAndDiscarded checks through Shown.
    Lines Warnings() const {
        Lines warnings;
        for (const auto& m : Parser.MsgManager().Messages())
            if (m->MsgType == mt_Wrn) warnings.push_back(m->Msg);
        return warnings;
    }
};

// One script and every statement it should report, in order. The whole vector is compared, so a
// statement reported twice or left out fails the case.
struct StatementCase {
    const char* Script;
    std::vector<Reported> Expected;
};

// The script is printed by the assertions; test names and listings keep to one plain word.
void PrintTo(const StatementCase&, std::ostream* os) { *os << "case"; }

class IbParserStatements : public ::testing::TestWithParam<StatementCase> {};

// The parse must also file no error, so each listed script is a valid one whose reports are
// complete.
TEST_P(IbParserStatements, AreReportedWithKindNameAndOperation) {
    TParse p;
    p.Run(GetParam().Script);
    EXPECT_EQ(p.Statements, GetParam().Expected) << GetParam().Script;
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
}

// These cases show that COMMIT and COMMIT WORK are not reported, SELECT carries no name, and SET
// NAMES folds its set to upper case while file names stay as typed. Column clauses of ALTER TABLE
// carry the table as owner, but ADD CONSTRAINT does not. GRANT is not reported, and REVOKE is
// reported as a drop of a grant. A script can end without its last terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, IbParserStatements,
    ::testing::Values(
        // a body with semicolons under another terminator is one statement
        StatementCase{"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN x = 1; y = 2; END^\nSET TERM ; ^\n",
                      {{stStatement, "P", odbCreate, dboProcedure, ""}}},
        StatementCase{"CREATE ROLE R; SET TERM ^", {{stStatement, "R", odbCreate, dboRole, ""}}},  // ends at the end
        StatementCase{"SELECT * FROM T; INSERT INTO T VALUES (1); UPDATE T SET A = 1; DELETE FROM T; COMMIT WORK; COMMIT;",
                      {{stSelect, "", odbUnknown, dboUnknown, ""},
                       {stInsert, "T", odbInsert, dboTable, ""},
                       {stUpdate, "T", odbUpdate, dboTable, ""},
                       {stDelete, "T", odbDelete, dboTable, ""}}},
        StatementCase{"SET SQL DIALECT 3; SET NAMES win1251; SET AUTODDL OFF; SET BLOBFILE 'b.lob';"
                      "CREATE DATABASE 'x.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8; CONNECT 'y.fdb' USER 'U';",
                      {{stSqlDialect, "3", odbSet, dboUnknown, ""},
                       {stSetNames, "WIN1251", odbSet, dboUnknown, ""},
                       {stSet, "", odbSet, dboUnknown, ""},
                       {stSetBlobFile, "b.lob", odbSet, dboUnknown, ""},
                       {stCreateDb, "x.fdb", odbSet, dboUnknown, ""},
                       {stConnect, "y.fdb", odbSet, dboUnknown, ""}}},
        StatementCase{"ALTER TABLE T ADD C INTEGER; ALTER TABLE T DROP C; ALTER TABLE T DROP CONSTRAINT K;"
                      "ALTER TABLE T ALTER COLUMN C TYPE BIGINT; ALTER TABLE T ADD CONSTRAINT U1 UNIQUE (C);",
                      {{stStatement, "C", odbCreate, dboField, "T"},
                       {stStatement, "C", odbDrop, dboField, "T"},
                       {stStatement, "K", odbDrop, dboConstraint, "T"},
                       {stStatement, "C", odbAlter, dboField, "T"},
                       {stStatement, "U1", odbCreate, dboUnique, ""}}},
        StatementCase{"DROP TABLE T; DROP SEQUENCE G; DROP EXTERNAL FUNCTION F; DROP ROLE R;",
                      {{stStatement, "T", odbDrop, dboTable, ""},
                       {stStatement, "G", odbDrop, dboGenerator, ""},
                       {stStatement, "F", odbDrop, dboFunction, ""},
                       {stStatement, "R", odbDrop, dboRole, ""}}},
        StatementCase{"CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY); CREATE INDEX IX ON T (A);"
                      "CREATE GENERATOR G; CREATE EXCEPTION E 'oops'; CREATE ROLE R; CREATE DOMAIN D AS INTEGER;"
                      "CREATE VIEW V AS SELECT A FROM T; GRANT SELECT ON T TO R; REVOKE SELECT ON T FROM R;"
                      "EXECUTE BLOCK AS BEGIN END;",
                      {{stStatement, "T", odbCreate, dboTable, ""},
                       {stStatement, "IX", odbCreate, dboIndex, ""},
                       {stStatement, "G", odbCreate, dboGenerator, ""},
                       {stStatement, "E", odbCreate, dboException, ""},
                       {stStatement, "R", odbCreate, dboRole, ""},
                       {stStatement, "D", odbCreate, dboDomain, ""},
                       {stStatement, "V", odbCreate, dboView, ""},
                       {stStatement, "", odbDrop, dboGrant, ""},
                       {stExecuteBlock, "", odbUnknown, dboUnknown, ""}}}),
    [](const auto& aInfo) { return "Case" + std::to_string(aInfo.index); });

// The text skips the leading blanks and stops just before the ^ terminator. A trigger's body
// starts at AS, and the table named after FOR becomes its owner.
TEST(IbParser, StatementTextRunsFromItsStartToTheTerminator) {
    TParse p;
    p.Run("SET TERM ^ ;\n  CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN new.A = 1; END ^\nSET TERM ; ^");
    ASSERT_EQ(p.Texts.size(), 1u);
    EXPECT_EQ(p.Texts[0], "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN new.A = 1; END");
    TTrgData* trg = p.Objs()->GetTrigger("TR");
    ASSERT_NE(trg, nullptr);
    EXPECT_EQ(trg->Body(), "AS BEGIN new.A = 1; END");
    EXPECT_EQ(trg->OwnName(), "T");
}

// The seven columns are a, CALC, ONE, TWO, Q, BIG and LAST; the FOREIGN KEY element is filed as a
// constraint and not counted. The quoted "a" keeps its case because the script switches to dialect
// 3.
TEST(IbParser, TableAndDomainShapesAreFiled) {
    TParse p;
    p.Run("SET SQL DIALECT 3;"
          "CREATE DOMAIN D_Q AS NUMERIC(18,4) DEFAULT -1 NOT NULL CHECK (VALUE > -2);"
          "CREATE TABLE \"Mixed\" (\"a\" INTEGER,"
          "  CALC COMPUTED BY (\"a\" * 2),"  // a computed column followed by more elements
          "  ONE SMALLINT[10], TWO INTEGER[-1:2, 3],"
          "  Q D_Q, BIG BIGINT DEFAULT 9000000000,"
          "  CONSTRAINT FK_M FOREIGN KEY (\"a\") REFERENCES T2 (ID) ON UPDATE CASCADE ON DELETE SET NULL,"
          "  LAST VARCHAR(5) CHARACTER SET WIN1251 COLLATE PXW_CYRL);");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    TTblData* tbl = p.Objs()->GetTable("Mixed");
    ASSERT_NE(tbl, nullptr);
    // The count is asserted first so that the indexes 0 to 6 below all refer to columns that
    // exist.
    ASSERT_EQ(tbl->Flds.Count(), 7);
    EXPECT_EQ(tbl->Flds.Strings(0), "a");
    // A computed column keeps its expression, parentheses included, as its body.
    EXPECT_EQ(tbl->Flds.Objects(1)->Body(), "(\"a\" * 2)");
    const auto& one = tbl->Flds.Objects(2)->ArrayBounds;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(std::make_pair(one[0].LowerBound, one[0].UpperBound), std::make_pair(1, 10));  // [10] is 1 to 10
    const auto& two = tbl->Flds.Objects(3)->ArrayBounds;
    ASSERT_EQ(two.size(), 2u);
    // Only the first dimension of [-1:2, 3] is checked here: an explicit lower bound is kept as
    // written.
    EXPECT_EQ(std::make_pair(two[0].LowerBound, two[0].UpperBound), std::make_pair(-1, 2));
    EXPECT_EQ(tbl->Flds.Objects(4)->DomainName, "D_Q");
    // The default is 9000000000, which is too large for 32 bits, so reading it proves defaults are
    // not cut to a 32-bit integer.
    EXPECT_EQ(tbl->Flds.Objects(5)->DefValue(), "9000000000");
    EXPECT_EQ(tbl->Flds.Objects(6)->CharSet, "WIN1251");
    EXPECT_EQ(tbl->Flds.Objects(6)->Collation, "PXW_CYRL");
    TCtrData* fk = p.Objs()->GetConstraint("FK_M");
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->OnUpdate, udaCascade);
    // ON DELETE SET NULL is filed as udaNull, and ON UPDATE CASCADE as udaCascade.
    EXPECT_EQ(fk->OnDelete, udaNull);
    TDmnData* dmn = p.Objs()->GetDomain("D_Q");
    ASSERT_NE(dmn, nullptr);
    // the check keeps its source as typed, as the catalogue does
    EXPECT_EQ(dmn->Def(), "CREATE DOMAIN D_Q AS NUMERIC(18,4) DEFAULT -1 NOT NULL CHECK (VALUE > -2)");
}

TEST(IbParser, QuotedNamesDependOnTheDialect) {
    TParse p3;
    // Dialect 3 keeps the quoted name's lower case, so the table is found under "low".
    p3.Run("SET SQL DIALECT 3; CREATE TABLE \"low\" (A INTEGER);");
    EXPECT_NE(p3.Objs()->GetTable("low"), nullptr);
    // In dialect 1 a double-quoted text is a string: as a data type it names a domain.
    TParse p1;
    // This script never sets a dialect, so it is read in dialect 1, where a new script starts.
    p1.Run("CREATE DOMAIN D INTEGER; CREATE TABLE T (A \"D\");");
    TTblData* tbl = p1.Objs()->GetTable("T");
    ASSERT_NE(tbl, nullptr);
    EXPECT_EQ(tbl->Flds.Objects(0)->FieldType, iftDomain);
    EXPECT_EQ(tbl->Flds.Objects(0)->DomainName, "D");
}

// A word names a data type only in the versions that have the type; elsewhere it is a domain's
// name (a Firebird 2.5 database may well have a domain called BOOLEAN).
TEST(IbParser, TypeWordsFollowTheServerVersion) {
    // BOOLEAN is a type from Firebird 3 on, while VARBINARY and DECFLOAT are types only from
    // Firebird 4. BIGINT is already a type in 2.5, CSTRING is one in 3, and NUM is a type only for
    // Yaffil. In every other case the word is read as a domain name.
    const std::tuple<TIBSQLServerVersionType, const char*, TDBFieldType> cases[] = {
        {st_Firebird_25, "BOOLEAN", iftDomain},   {st_Firebird_30, "BOOLEAN", iftBoolean},
        {st_Firebird_40, "BOOLEAN", iftBoolean},  {st_Firebird_30, "VARBINARY(8)", iftDomain},
        {st_Firebird_40, "VARBINARY(8)", iftVarBinary}, {st_Firebird_30, "DECFLOAT", iftDomain},
        {st_Firebird_40, "DECFLOAT", iftDecFloat}, {st_Firebird_25, "BIGINT", iftBigInt},
        {st_Firebird_30, "CSTRING(4)", iftCstring}, {st_Yaffil_1x, "NUM(9,2)", iftNumeric},
        {st_Firebird_30, "NUM", iftDomain},
    };
    // Each case gets a new TParse, since the version can only be set when the parser is built.
    for (const auto& [version, type, expected] : cases) {
        TParse p(version);
        p.Run(std::string("CREATE TABLE T (A ") + type + ");");
        TTblData* tbl = p.Objs()->GetTable("T");
        ASSERT_NE(tbl, nullptr) << type;
        EXPECT_EQ(tbl->Flds.Objects(0)->FieldType, expected) << type << " version " << version;
    }
}

// ALTER TABLE of a table the collection does not hold (it came from another script).
TEST(IbParser, ColumnConstraintOfAnAddedColumnKeepsItsTable) {
    TParse p;
    // The table is not in the collection, yet the column constraint must still take the table name
    // given in the statement.
    p.Run("ALTER TABLE ELSEWHERE ADD C INTEGER CONSTRAINT UQ_C UNIQUE;");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    TCtrData* ctr = p.Objs()->GetConstraint("UQ_C");
    ASSERT_NE(ctr, nullptr);
    EXPECT_EQ(ctr->TblName(), "ELSEWHERE");
}

// CREATE TABLE logs its key elements its own way; ALTER TABLE logs the constraint's kind.
TEST(IbParser, ConstraintLogLinesNameWhereTheConstraintStood) {
    TParse p;
    Lines leads;
    // Only the part of each log line before its first ": " is kept; log lines without that
    // separator are ignored.
    p.Parser.OnLogNextLine = [&leads](TObject*, const std::string& aLine) {
        if (const auto colon = aLine.find(": "); colon != std::string::npos) leads.push_back(aLine.substr(0, colon));
    };
    p.Run("CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A), CONSTRAINT UQ_B UNIQUE (B));"
          "ALTER TABLE T ADD CONSTRAINT UQ_A UNIQUE (A);");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    // The order is: the script heading, the CREATE TABLE, its unnamed key logged as "Primary Key",
    // its named UNIQUE logged as "Constraint", and then the ALTER TABLE's constraint logged by its
    // kind, "Unique". NOT NULL columns add no lines.
    EXPECT_EQ(leads, (Lines{"Parse Script", "Table", "Primary Key", "Constraint", "Unique"}));
}

// The parser reads these statements with the same grammar as a statement's text is read.
TEST(IbParser, ConnectAndCreateDatabaseReadAsTheirText) {
    // A complete case must report exactly one CONNECT or CREATE DATABASE with its database name.
    // An incomplete one reports nothing and files an error, and the message is checked only when a
    // database name was read before the fault.
    for (const testkit::TDatabaseStatementCase& c : testkit::DatabaseStatementCases()) {
        TParse p;
        p.Run(c.Text + ";");
        if (c.Complete) {
            EXPECT_TRUE(p.Errors().empty()) << c.Text << ": " << p.Errors().front();
            EXPECT_EQ(p.Statements, std::vector<Reported>{Reported(c.Create ? stCreateDb : stConnect, c.Database, odbSet,
                                                                   dboUnknown, "")})
                << c.Text;
        } else {
            EXPECT_TRUE(p.Statements.empty()) << c.Text;
            ASSERT_FALSE(p.Errors().empty()) << c.Text;
            if (!c.Database.empty()) {
                EXPECT_EQ(p.Errors().front(), "Unknown token in DB-declaration.") << c.Text;
            }
        }
        // The options are checked in both branches, so whatever was read before a fault still
        // stays in the collection.
        const TConnectionOptions& o = p.Objs()->ConnectionOptions;
        EXPECT_EQ(o.DatabaseName, c.Database) << c.Text;
        EXPECT_EQ(o.UserName, c.User) << c.Text;
        EXPECT_EQ(o.Password, c.Password) << c.Text;
        EXPECT_EQ(o.RoleName, c.Role) << c.Text;
        EXPECT_EQ(p.Objs()->IBServerOptions.DBCharSet(), c.CharSet) << c.Text;
        EXPECT_EQ(p.Objs()->IBServerOptions.IBDatabaseOptions.PageSize, c.PageSize) << c.Text;
    }
}

// In dialect 3 a double-quoted text is a name, not a string: no database name.
TEST(IbParser, ConnectTakesDoubleQuotedStringsInDialectOneOnly) {
    TParse one;
    // In dialect 1 the double-quoted texts are strings, and the character set is still folded to
    // UTF8.
    one.Run("SET SQL DIALECT 1; CREATE DATABASE \"x.fdb\" USER \"U\" DEFAULT CHARACTER SET \"utf8\";");
    EXPECT_TRUE(one.Errors().empty()) << one.Errors().front();
    EXPECT_EQ(one.Objs()->ConnectionOptions.DatabaseName, "x.fdb");
    EXPECT_EQ(one.Objs()->ConnectionOptions.UserName, "U");
    EXPECT_EQ(one.Objs()->IBServerOptions.DBCharSet(), "UTF8");

    TParse three;
    // In dialect 3, USER "U" is a name where a string must stand, so the statement fails there
    // with the one error shown, after 'x.fdb' has already been stored.
    three.Run("SET SQL DIALECT 3; CREATE DATABASE 'x.fdb' USER \"U\";");
    EXPECT_EQ(three.Errors(), Lines{"Unknown token in DB-declaration."});
    // This reuses the same collection: the quoted text is not read as a database name, so the name
    // left by the earlier script stays.
    three.Run("SET SQL DIALECT 3; CONNECT \"y.fdb\";");
    EXPECT_EQ(three.Objs()->ConnectionOptions.DatabaseName, "x.fdb") << "no database name was read";
    three.Run("SET SQL DIALECT 3; CREATE DATABASE 'z.fdb' DEFAULT CHARACTER SET \"UTF8\";");
    EXPECT_EQ(three.Objs()->IBServerOptions.DBCharSet(), "UTF8") << "a quoted name names the set";
}

TEST(IbParser, ScriptOptionsStayInTheCollection) {
    TParse p;
    // PAGE_SIZE accepts an equals sign. The character set checked below comes from DEFAULT
    // CHARACTER SET, not from the earlier SET NAMES.
    p.Run("SET SQL DIALECT 3; SET NAMES win1251; CREATE DATABASE 'x.fdb' PAGE_SIZE = 16384 "
          "DEFAULT CHARACTER SET utf8 USER 'ME';");
    EXPECT_EQ(p.Objs()->IBServerOptions.SQLDialect, 3);
    EXPECT_EQ(p.Objs()->IBServerOptions.DBCharSet(), "UTF8");
    EXPECT_EQ(p.Objs()->IBServerOptions.IBDatabaseOptions.PageSize, 16384);
    EXPECT_EQ(p.Objs()->ConnectionOptions.DatabaseName, "x.fdb");
    EXPECT_EQ(p.Objs()->ConnectionOptions.UserName, "ME");
    p.Run("CREATE TABLE T (A INTEGER);");  // a new script starts in dialect 1
    EXPECT_EQ(p.Objs()->IBServerOptions.SQLDialect, 1);
}

TEST(IbParser, CreateOrAlterProcedureKeepsParameterDescriptions) {
    TParse p;
    // The procedure gets descriptions for A and R. This first script leaves the terminator at ^
    // for the next Run.
    p.Run("SET TERM ^ ;\nCREATE PROCEDURE P (A INTEGER, B INTEGER) RETURNS (R INTEGER) AS BEGIN END^\n"
          "COMMENT ON PARAMETER P.A IS 'first'^ COMMENT ON PARAMETER P.R IS 'result'^");
    // The reports are cleared so that only the second script's single report is counted.
    p.Statements.clear();
    // The terminator stays as the last script left it.
    p.Run("CREATE OR ALTER PROCEDURE P (A BIGINT, C INTEGER) RETURNS (R INTEGER) AS BEGIN SUSPEND; END^");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    ASSERT_EQ(p.Statements.size(), 1u);
    // CREATE OR ALTER is reported as an alter of the procedure.
    EXPECT_EQ(p.Statements[0], Reported(stStatement, "P", odbAlter, dboProcedure, ""));
    TPrcData* prc = p.Objs()->GetProcedure("P");
    ASSERT_NE(prc, nullptr);
    // The parameter list is replaced: B is gone, A remains with its new type BIGINT, and C is new.
    ASSERT_EQ(prc->Params.Count(), 2);
    // Descriptions follow the parameter names across the redefinition: A keeps "first", C has
    // none, and the return R keeps "result".
    EXPECT_EQ(prc->Params.Objects(0)->Description(), "first");
    EXPECT_EQ(prc->Params.Objects(0)->FieldType, iftBigInt);
    EXPECT_EQ(prc->Params.Objects(1)->Description(), "");
    EXPECT_EQ(prc->Returns.Objects(0)->Description(), "result");
    // Unlike a trigger's body, a procedure's body starts after AS.
    EXPECT_EQ(prc->Body(), "BEGIN SUSPEND; END");
}

TEST(IbParser, SecondPrimaryKeyIsWarnedAboutAndDiscarded) {
    TParse p;
    p.Run("CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));"
          "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (B);");
    // The warning lines are: the heading, the existing key's statement, the new key's statement,
    // the same statement rewritten as UNIQUE, and an empty last line.
    EXPECT_EQ(p.Warnings(), (Lines{"Duplicate Primary Key, Table: T (convert to Unique)",
                                   "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)",
                                   "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (B)",
                                   "ALTER TABLE T ADD CONSTRAINT PK_T2 UNIQUE (B)", ""}));
    // The statement is still reported as a primary key create, but PK_T2 is not filed, so the
    // collection keeps only PK_T.
    EXPECT_EQ(p.Statements.back(), Reported(stStatement, "PK_T2", odbCreate, dboPKey, ""));
    EXPECT_EQ(p.Objs()->GetConstraint("PK_T2"), nullptr);
    EXPECT_EQ(p.Objs()->Ctr.Count(), 1);
    EXPECT_TRUE(p.Shown.empty());  // warnings are not shown
}

TEST(IbParser, DuplicateForeignKeyIsWarnedAbout) {
    TParse p;
    // The table T is not in the collection; the second FK1 gives a heading, the statement text and
    // an empty line.
    p.Run("ALTER TABLE T ADD CONSTRAINT FK1 FOREIGN KEY (A) REFERENCES R (ID);"
          "ALTER TABLE T ADD CONSTRAINT FK1 FOREIGN KEY (A) REFERENCES R (ID);");
    EXPECT_EQ(p.Warnings(), (Lines{"Duplicate Foreign Key:", "ALTER TABLE T ADD CONSTRAINT FK1 FOREIGN KEY (A) REFERENCES R (ID)", ""}));
}

TEST(IbParser, TriggerTypeCodes) {
    // Each event list must map to the trigger type in the table. POSITION 3 must be read into
    // Position in every case.
    const std::pair<const char*, int> cases[] = {
        {"BEFORE INSERT", 1}, {"AFTER DELETE", 6}, {"BEFORE INSERT OR UPDATE", 17}, {"AFTER UPDATE OR DELETE", 28},
        {"AFTER INSERT OR UPDATE OR DELETE", 114}};
    for (const auto& [events, typ] : cases) {
        TParse p;
        p.Run(std::string("SET TERM ^ ;CREATE TRIGGER TR FOR T ACTIVE ") + events + " POSITION 3 AS BEGIN END^");
        TTrgData* trg = p.Objs()->GetTrigger("TR");
        ASSERT_NE(trg, nullptr) << events;
        EXPECT_EQ(trg->Typ, typ) << events;
        EXPECT_EQ(trg->Position, 3);
    }
    TParse db;
    // A database trigger has no FOR clause: its owner is "DATABASE", and its event words are kept
    // as text.
    db.Run("SET TERM ^ ;CREATE TRIGGER ON_C ACTIVE ON TRANSACTION COMMIT AS BEGIN END^");
    ASSERT_NE(db.Objs()->GetTrigger("ON_C"), nullptr);
    EXPECT_EQ(db.Objs()->GetTrigger("ON_C")->EventType, "TRANSACTION COMMIT");
    EXPECT_EQ(db.Objs()->GetTrigger("ON_C")->OwnName(), "DATABASE");
}

TEST(IbParser, GeneratorValuesAreSixtyFourBitAndHexNeedsFirebird25) {
    TParse p;
    // 9000000000 needs 64 bits, and the same collection takes the three SET GENERATOR scripts one
    // after another.
    p.Run("CREATE GENERATOR G; SET GENERATOR G TO 9000000000;");
    EXPECT_EQ(p.Objs()->GetGenerator("G")->Value, 9000000000);
    p.Run("SET GENERATOR G TO -5;");
    EXPECT_EQ(p.Objs()->GetGenerator("G")->Value, -5);
    p.Run("SET GENERATOR G TO 0x1F;");
    // 0x1F is hexadecimal 31, read as such for the default Firebird 3 version.
    EXPECT_EQ(p.Objs()->GetGenerator("G")->Value, 31);
    EXPECT_TRUE(p.Errors().empty());
    // Before Firebird 2.5 the text is the integer 0 followed by the identifier X1F.
    TParse old(st_Firebird_20);
    old.Run("CREATE GENERATOR G; SET GENERATOR G TO 0x1F;");
    EXPECT_EQ(old.Objs()->GetGenerator("G")->Value, 0);
    // The second error comes from X1F being parsed as the start of a new statement; the value
    // stays 0.
    EXPECT_EQ(old.Errors(), (Lines{"Missing: <TERM> (<Ident>: X1F)", "Unknown statement: <Ident>"}));
}

TEST(IbParser, CommentsAndGrantsReachTheirObjects) {
    TParse p;
    // The second COMMENT ON TABLE T IS NULL clears 'table'. Comments on a view column, the
    // database and a character set must all be accepted without error.
    p.Run("CREATE TABLE T (A INTEGER); CREATE VIEW V (X) AS SELECT A FROM T; CREATE ROLE R;"
          "COMMENT ON TABLE T IS 'table'; COMMENT ON COLUMN T.A IS 'column'; COMMENT ON COLUMN V.X IS 'view column';"
          "COMMENT ON TABLE T IS NULL; COMMENT ON DATABASE IS 'db'; COMMENT ON CHARACTER SET UTF8 IS 'cs';"
          "GRANT SELECT ON T TO U; GRANT UPDATE ON T TO U; GRANT R TO U WITH ADMIN OPTION; GRANT ALL ON V TO ROLE R;");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    EXPECT_EQ(p.Objs()->GetTable("T")->Description(), "");
    EXPECT_EQ(p.Objs()->GetTableField("T", "A")->Description(), "column");
    EXPECT_EQ(p.Objs()->GetViewField("V", "X")->Description(), "view column");
    EXPECT_EQ(p.Objs()->DBDescription, "db");
    Lines grants;
    for (TDbObj* obj : p.Objs()->Gnt) grants.push_back(obj->Def());
    // The two grants to U on T are merged into one statement. This list keeps the collection's
    // order, so Objects(1) below is the role grant.
    EXPECT_EQ(grants, (Lines{"GRANT ALL ON V TO ROLE R", "GRANT R TO U WITH ADMIN OPTION", "GRANT SELECT, UPDATE ON T TO U"}));
    EXPECT_EQ(static_cast<TGntData*>(p.Objs()->Gnt.Objects(1))->GntObjType, dboRole);
}

TEST(IbParser, GrantsAreReadAsTheCatalogueKeepsThem) {
    // Column privileges are grants of their own; FUNCTION, EXCEPTION and SEQUENCE name their kinds.
    TParse p;
    // Both UPDATE column privileges must be merged into "UPDATE (A, B)", while SELECT and
    // REFERENCES (A) each stay a grant of their own.
    p.Run("CREATE TABLE T (A INTEGER, B INTEGER); CREATE ROLE R;"
          "GRANT SELECT, UPDATE (A) ON T TO ROLE R; GRANT UPDATE (B), REFERENCES (A) ON T TO ROLE R;"
          "GRANT EXECUTE ON FUNCTION F TO FUNCTION G; GRANT USAGE ON EXCEPTION E TO PROCEDURE P;"
          "GRANT USAGE ON SEQUENCE S TO PUBLIC;");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    Lines grants;
    for (TDbObj* obj : p.Objs()->Gnt) grants.push_back(obj->Def());
    // The list is sorted because only which grants are filed is checked here, not their order.
    std::sort(grants.begin(), grants.end());
    EXPECT_EQ(grants, (Lines{"GRANT EXECUTE ON FUNCTION F TO FUNCTION G", "GRANT REFERENCES (A) ON T TO ROLE R",
                             "GRANT SELECT ON T TO ROLE R", "GRANT UPDATE (A, B) ON T TO ROLE R",
                             "GRANT USAGE ON EXCEPTION E TO PROCEDURE P", "GRANT USAGE ON SEQUENCE S TO PUBLIC"}));
}

TEST(IbParser, CollationsAndPackagesKeepWhatTheCatalogueKeeps) {
    TParse p;
    // Attributes not stated are the base collation's.
    p.Run("CREATE COLLATION CI FOR UTF8 FROM EXTERNAL ('UNICODE') CASE INSENSITIVE;"
          "CREATE COLLATION CI_AI FOR UTF8 FROM UNICODE_CI_AI;"
          "CREATE COLLATION CI_NP FOR UTF8 FROM UNICODE NO PAD ACCENT INSENSITIVE; CREATE COLLATION CI_NP2 FOR UTF8 FROM CI_NP;"
          "SET TERM ^ ; CREATE PACKAGE PK AS\nbegin\n  function F returns integer;\nend^ SET TERM ; ^");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    // FROM EXTERNAL ('UNICODE') stores the quoted name as the base collation.
    EXPECT_EQ(p.Objs()->GetCollation("CI")->BaseCollation, "UNICODE");
    struct Case {
        const char* name;
        bool pad, caseSensitive, accentSensitive;
    } const cases[] = {{"CI", true, false, true}, {"CI_AI", true, false, false}, {"CI_NP2", false, true, false}};
    for (const Case& c : cases) {
        const TCltData* clt = p.Objs()->GetCollation(c.name);
        ASSERT_NE(clt, nullptr) << c.name;
        EXPECT_EQ(std::tuple(clt->PadSpace, clt->CaseSensitive, clt->AccentSensitive),
                  std::tuple(c.pad, c.caseSensitive, c.accentSensitive)) << c.name;
    }
    // The package's definition, joined with CRLF line breaks, must not repeat AS on two lines in a
    // row.
    EXPECT_EQ(qorTrim(p.Objs()->GetPackage("PK")->Def()).find("AS\r\nAS"), std::string::npos)
        << p.Objs()->GetPackage("PK")->Def();
}

// What Firebird 4 and 5 add to the kinds, read as the catalogue keeps it: SQL SECURITY of each
// kind and of the database, the publication and its tables, a role's system privileges in the
// catalogue's order, a partial index's condition with its WHERE and an identity GENERATED ALWAYS.
TEST(IbParser, Firebird4PropertiesAreReadAsTheCatalogueKeepsThem) {
    TParse p(st_Firebird_40);
    // T_C gets its security only from the later ALTER TABLE. T_A and T_C are included in the
    // publication and T_C is then excluded, T_B enables itself, and T_G is never included.
    p.Run("ALTER DATABASE SET DEFAULT SQL SECURITY DEFINER;"
          "CREATE TABLE T_A (ID INTEGER GENERATED ALWAYS AS IDENTITY, A INTEGER) SQL SECURITY INVOKER;"
          "CREATE TABLE T_B (A INTEGER) ENABLE PUBLICATION;"
          "CREATE GLOBAL TEMPORARY TABLE T_G (A INTEGER) ON COMMIT PRESERVE ROWS, SQL SECURITY DEFINER;"
          "CREATE TABLE T_C (A INTEGER);"
          "CREATE INDEX IX_A ON T_A (A) where A > 0\n  and A < 10;"
          "ALTER DATABASE ENABLE PUBLICATION;"
          "ALTER DATABASE INCLUDE TABLE T_A, T_C TO PUBLICATION;"
          "ALTER DATABASE EXCLUDE TABLE T_C FROM PUBLICATION;"
          "ALTER TABLE T_C ALTER SQL SECURITY DEFINER;"
          "CREATE ROLE R_S SET SYSTEM PRIVILEGES TO read_raw_pages, USER_MANAGEMENT;"
          "CREATE ROLE R_N;"
          "SET TERM ^ ;"
          "CREATE PROCEDURE P_D RETURNS (X INTEGER) SQL SECURITY DEFINER AS BEGIN SUSPEND; END^"
          "CREATE FUNCTION F_I RETURNS INTEGER DETERMINISTIC SQL SECURITY INVOKER AS BEGIN RETURN 1; END^"
          "CREATE PACKAGE PK SQL SECURITY DEFINER AS BEGIN PROCEDURE X; END^"
          "CREATE TRIGGER TR FOR T_A ACTIVE BEFORE INSERT POSITION 0 SQL SECURITY INVOKER AS BEGIN END^"
          "SET TERM ; ^");
    // Comparing with an empty list prints every error if any was filed.
    ASSERT_EQ(p.Errors(), Lines{});
    TObjs& objs = *p.Objs();
    EXPECT_TRUE(objs.SqlSecurityDefiner);
    EXPECT_TRUE(objs.PublicationActive);
    // Auto enable is set only by INCLUDE ALL, which this script does not use.
    EXPECT_FALSE(objs.PublicationAutoEnable);
    struct Case {
        TDbObj* obj;
        const char* security;
    } const cases[] = {{objs.GetTable("T_A"), "INVOKER"},   {objs.GetTable("T_B"), ""},
                       {objs.GetTable("T_G"), "DEFINER"},   {objs.GetTable("T_C"), "DEFINER"},
                       {objs.GetProcedure("P_D"), "DEFINER"}, {objs.GetProcedure("F_I"), "INVOKER"},
                       {objs.GetPackage("PK"), "DEFINER"},    {objs.GetTrigger("TR"), "INVOKER"}};
    for (const Case& c : cases) {
        ASSERT_NE(c.obj, nullptr) << c.security;
        EXPECT_EQ(c.obj->SqlSecurity, c.security) << c.obj->ObjName();
    }
    EXPECT_EQ(objs.GetTable("T_G")->TblOnCommit, tocPreserve);
    // The function is filed among the procedures, and DETERMINISTIC is stored on its return value.
    EXPECT_TRUE(objs.GetProcedure("F_I")->Returns.Objects(0)->FncDeterministic);
    for (const auto& [table, published] : {std::pair{"T_A", true}, std::pair{"T_B", true}, std::pair{"T_C", false}, std::pair{"T_G", false}})
        EXPECT_EQ(objs.GetTable(table)->Published, published) << table;
    // The two privileges are folded to upper case and put in the catalogue's order, so
    // read_raw_pages comes after USER_MANAGEMENT.
    EXPECT_EQ(objs.GetRole("R_S")->SystemPrivileges, "USER_MANAGEMENT, READ_RAW_PAGES");
    EXPECT_EQ(objs.GetRole("R_N")->SystemPrivileges, "");
    // The condition keeps its WHERE, and the newline inside it becomes CRLF.
    EXPECT_EQ(objs.GetIndex("IX_A")->Condition, "where A > 0\r\n  and A < 10");
    // Firebird 4 keeps an identity NOT NULL, starting at 1 unless it says otherwise.
    const TFldData* identity = objs.GetTableField("T_A", "ID");
    EXPECT_TRUE(identity->IdentityAlways);
    EXPECT_FALSE(identity->Nullable);
    EXPECT_EQ(identity->IdentitySeed, 1);

    // New tables join the publication after INCLUDE ALL, unless they say otherwise.
    TParse all(st_Firebird_40);
    // INCLUDE ALL must mark the existing T_OLD and switch auto enable on for tables made later.
    // T_OFF's own DISABLE PUBLICATION takes precedence over that.
    all.Run("CREATE TABLE T_OLD (A INTEGER); ALTER DATABASE INCLUDE ALL TO PUBLICATION;"
            "CREATE TABLE T_NEW (A INTEGER); CREATE TABLE T_OFF (A INTEGER) DISABLE PUBLICATION;");
    ASSERT_EQ(all.Errors(), Lines{});
    EXPECT_TRUE(all.Objs()->PublicationAutoEnable);
    for (const auto& [table, published] : {std::pair{"T_OLD", true}, std::pair{"T_NEW", true}, std::pair{"T_OFF", false}})
        EXPECT_EQ(all.Objs()->GetTable(table)->Published, published) << table;
}

TEST(IbParser, StatementsReadButNotReportedAreHandedOn) {
    TParse p;
    Lines handed;
    // Statements read but not passed to OnAddStatement are handed to this callback, without their
    // terminator. CREATE TABLE is reported, so it does not appear here. SET TERM and SET GENERATOR
    // are reported through neither callback.
    p.Parser.OnStatementNotReported = [&handed](TObject*, const std::string& aText) { handed.push_back(aText); };
    p.Run("CREATE TABLE T (A INTEGER); GRANT SELECT ON T TO U; COMMENT ON TABLE T IS 'x'; SET TERM ^ ;"
          "EXECUTE PROCEDURE P 1^ SET TERM ; ^ ALTER INDEX I ACTIVE; COMMIT WORK; SET GENERATOR G TO 1;");
    EXPECT_EQ(handed, (Lines{"GRANT SELECT ON T TO U", "COMMENT ON TABLE T IS 'x'", "EXECUTE PROCEDURE P 1",
                             "ALTER INDEX I ACTIVE", "COMMIT WORK"}));
}

TEST(IbParser, UpdateScriptsOfObjectsElsewhereAreRead) {
    // A saved update script changes objects of the database, which the script never created.
    TParse p;
    // Neither the trigger nor the collation exists in the collection; both statements are
    // reported, nothing is filed, and no error is raised.
    p.Run("SET TERM ^ ; ALTER TRIGGER TR_X\n AS BEGIN END^ SET TERM ; ^ DROP COLLATION CI_X;");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    EXPECT_EQ(p.Objs()->Trg.Count(), 0);
    EXPECT_EQ(p.Statements, (std::vector<Reported>{{stStatement, "TR_X", odbAlter, dboTrigger, ""},
                                                   {stStatement, "CI_X", odbDrop, dboCollation, ""}}));
}

TEST(IbParser, InputReadsTheFileBesideTheIncludingScript) {
    const auto dir = std::filesystem::temp_directory_path() / "qor-parser-input";
    std::filesystem::create_directories(dir / "sub");
    // main.sql names part.sql with no directory, so it must be found next to main.sql in sub.
    std::ofstream(dir / "sub" / "main.sql") << "CREATE TABLE A (X INTEGER);\nINPUT 'part.sql';\nCREATE TABLE C (X INTEGER);\n";
    // part.sql includes itself, so INPUT keeps nesting until the depth limit stops it.
    std::ofstream(dir / "sub" / "part.sql") << "CREATE TABLE B (X INTEGER);\nINPUT 'part.sql';\n";  // includes itself
    TParse p;
    p.Parser.ParseFile((dir / "sub" / "main.sql").string(), p.Objs());
    EXPECT_NE(p.Objs()->GetTable("A"), nullptr);
    EXPECT_NE(p.Objs()->GetTable("B"), nullptr);
    EXPECT_NE(p.Objs()->GetTable("C"), nullptr);
    // The included file's statements are reported in their place, so that a loader keeps them.
    ASSERT_GE(p.Texts.size(), 3u);
    EXPECT_EQ(p.Texts.front(), "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(p.Texts[1], "CREATE TABLE B (X INTEGER)");
    EXPECT_EQ(p.Texts.back(), "CREATE TABLE C (X INTEGER)");
    // The depth error names the file whose inclusion went too deep, and it is the last error
    // filed.
    EXPECT_EQ(p.Errors().back(), "INPUT nested too deep: " + (dir / "sub" / "part.sql").string());
    std::filesystem::remove_all(dir);
}

// A script that fails, with the exact text of the first error it must file.
struct ErrorCase {
    const char* Script;
    const char* FirstError;
};

void PrintTo(const ErrorCase&, std::ostream* os) { *os << "case"; }

class IbParserErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(IbParserErrors, AreReportedAndTheParseGoesOn) {
    TParse p;
    // The table appended after the faulty statement proves the parse goes on after an error.
    p.Run(std::string(GetParam().Script) + "\nCREATE TABLE AFTER_ERROR (A INTEGER);");
    ASSERT_FALSE(p.Errors().empty()) << GetParam().Script;
    EXPECT_EQ(p.Errors().front(), GetParam().FirstError);
    ASSERT_EQ(p.Shown.size(), 1u);
    // The shown message must begin with the first error's text, though it may carry more after it.
    EXPECT_EQ(p.Shown[0].rfind(GetParam().FirstError, 0), 0u);
    EXPECT_NE(p.Objs()->GetTable("AFTER_ERROR"), nullptr) << GetParam().Script;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IbParserErrors,
    ::testing::Values(ErrorCase{"CREATE UNIQUE TABLE X (A INT);", "Bad INDEX definition"},
                      ErrorCase{"FOO;", "Unknown statement: <Ident>"},
                      ErrorCase{"12;", "Missing/unknown: DDL-statement: <Integer value>"},
                      ErrorCase{"CREATE SHADOW 1 'x';", "Unknown CREATE-statement"},
                      ErrorCase{"ALTER SHADOW X;", "Unknown ALTER statement."},
                      ErrorCase{"DROP SHADOW 1;", "Unknown DROP statement"},
                      ErrorCase{"SET TERM ^ ;CREATE TRIGGER T FOR X AS BEGIN END^SET TERM ; ^", "Must be: BEFORE / AFTER"},
                      ErrorCase{"COMMENT ON SHADOW X IS 'a';", "Unknown Comment-statement"},
                      ErrorCase{"COMMENT ON TABLE X IS 12;", "Invalid comment text"},
                      ErrorCase{"SET AUTODDL MAYBE;", "Missing: ON/OFF in \"SET AUTODDL...\""},
                      ErrorCase{"CREATE GLOBAL TEMP TABLE X (A INT);", "TEMPORARY expected, but TEMP found."},
                      ErrorCase{"CREATE TABLE X (A INTEGER) ON COMMIT KEEP ROWS;", "Must be: DELETE ROWS / PRESERVE ROWS."},
                      ErrorCase{"CREATE TABLE X (A INTEGER, B INTEGER REFERENCES T ON DELETE STOP);",
                                "Unknown action into UPDATE/DELETE rule."},
                      ErrorCase{"CREATE DOMAIN D AS BLOB SUB_TYPE PICTURE;", "Unknown blob-subtype."},
                      ErrorCase{"CREATE TABLE X (A INTEGER DEFAULT +);", "Missing: <Integer value> (<)>)"},
                      ErrorCase{"CREATE TABLE X (A INTEGER;", "Missing: <)> (<Terminator>)"}),
    [](const auto& aInfo) { return "Case" + std::to_string(aInfo.index); });

}  // namespace

// This test sits outside the anonymous namespace but in the same file, so TParse is still visible
// to it.
TEST(IbParser, AStatementOfSeveralClausesIsReportedOnceWithAllItsText) {
    TParse p;
    // The CONNECT statement is reported too, which makes four texts, while the three-clause ALTER
    // TABLE counts as a single statement.
    p.Run("CREATE TABLE T (ID INTEGER);\nALTER TABLE T ADD A INTEGER, ADD B INTEGER, DROP ID;\n"
          "CONNECT 'db' USER 'anne';\nCREATE ROLE R;");
    EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
    ASSERT_EQ(p.Texts.size(), 4u);
    EXPECT_EQ(p.Texts[1], "ALTER TABLE T ADD A INTEGER, ADD B INTEGER, DROP ID");
    // The report takes its name, kind and owner from the first clause, ADD A.
    EXPECT_EQ(p.Statements[1], Reported(stStatement, "A", odbCreate, dboField, "T")) << "the first clause names it";
    // The role's owner is the CONNECT's user, folded to upper case.
    EXPECT_EQ(p.Objs()->GetRole("R")->OwnName, "ANNE") << "the user the script connects as creates the role";
}
