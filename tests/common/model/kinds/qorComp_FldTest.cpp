// Type texts of columns, domains and parameters for every server version and dialect, the
// catalogue type codes, character set normalisation and the DDL texts of columns, tables and
// domains.
#include "qorComp_Prc.h"
#include "qorComp_Udf.h"
#include "qorFieldConversion.h"
#include "qorKindsTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;
using namespace qor::kindskit;

// Forwards to Text with the binary type code, so the binary rows in the tables read as such.
TType Binary(TDBFieldType aType, int aLength) { return Text(aType, aLength); }
// A TType wraps a function that edits a TFldData; this one only sets WithTimeZone, so it can be
// added with + after a base type.
TType WithTimeZone() {
    return {[](TFldData& f) { f.WithTimeZone = true; }};
}

// One expectation for FieldTypeDef: the server version and dialect to configure, the type to
// apply, and the exact text expected.
struct TypeCase {
    const char* what;
    TIBSQLServerVersionType version;
    int dialect;
    TType type;
    const char* expected;
};

// Types a server lacks fall back: BIGINT is written INTEGER on InterBase 2020, BINARY(16) becomes
// CHAR(16) CHARACTER SET OCTETS before Firebird 4, and TIME WITH TIME ZONE loses its zone clause
// on Firebird 3. In dialect 1, TIMESTAMP and a TIME array are both written DATE. The text leaves
// out CHAR length 1, a VARCHAR length of 0, scale 0, blob subtype 0 and the default segment size.
// Array bounds go before CHARACTER SET OCTETS.
TEST(FieldTypeDef, RendersEveryTypeForItsServerVersionAndDialect) {
    const TypeCase cases[] = {
        {"char of one", st_Firebird_30, 3, Char(1), "CHAR"},
        {"char", st_Firebird_30, 3, Char(10), "CHAR(10)"},
        {"varchar without length", st_Firebird_30, 3, VarChar(0), "VARCHAR"},
        {"varchar", st_Firebird_30, 3, VarChar(40), "VARCHAR(40)"},
        {"numeric", st_Firebird_30, 3, Numeric(18, 4), "NUMERIC(18,4)"},
        {"numeric without scale", st_Firebird_30, 3, Numeric(9, 0), "NUMERIC(9)"},
        {"decimal", st_Firebird_30, 3, Numeric(9, 2, iftDecimal), "DECIMAL(9,2)"},
        {"array: precision before bounds", st_Firebird_30, 3, Numeric(15, 2) + Array({{1, 10}}), "NUMERIC(15,2) [1:10]"},
        {"array of two dimensions", st_Firebird_30, 3, Integer() + Array({{1, 10}, {0, 5}}), "INTEGER [1:10, 0:5]"},
        {"char array", st_Firebird_30, 3, Char(10) + Array({{1, 5}}), "CHAR(10) [1:5]"},
        {"text blob", st_Firebird_30, 3, Blob(1), "BLOB SUB_TYPE 1"},
        {"binary blob of segment 80", st_Firebird_30, 3, Blob(0), "BLOB"},
        {"binary blob of segment 4096", st_Firebird_30, 3, Blob(0, 4096), "BLOB SEGMENT SIZE 4096"},
        {"decfloat 34", st_Firebird_40, 3, Plain(iftDecFloat) + TType{[](TFldData& f) { f.Precision = 34; }}, "DECFLOAT"},
        {"decfloat 16", st_Firebird_40, 3, Plain(iftDecFloat) + TType{[](TFldData& f) { f.Precision = 16; }},
         "DECFLOAT(16)"},
        {"bigint on InterBase 2020", st_InterBase_2020, 3, BigInt(), "INTEGER"},
        {"bigint on Firebird 3", st_Firebird_30, 3, BigInt(), "BIGINT"},
        {"time with time zone, Firebird 4", st_Firebird_40, 3, Plain(iftTime) + WithTimeZone(), "TIME WITH TIME ZONE"},
        {"time with time zone, Firebird 3", st_Firebird_30, 3, Plain(iftTime) + WithTimeZone(), "TIME"},
        {"binary, Firebird 4", st_Firebird_40, 3, Binary(iftBinary, 16), "BINARY(16)"},
        {"varbinary, Firebird 4", st_Firebird_40, 3, Binary(iftVarBinary, 8), "VARBINARY(8)"},
        {"binary, Firebird 3", st_Firebird_30, 3, Binary(iftBinary, 16), "CHAR(16) CHARACTER SET OCTETS"},
        {"varbinary, Firebird 2.5", st_Firebird_25, 3, Binary(iftVarBinary, 8), "VARCHAR(8) CHARACTER SET OCTETS"},
        {"binary array, Firebird 3", st_Firebird_30, 3, Binary(iftBinary, 4) + Array({{1, 3}}),
         "CHAR(4) [1:3] CHARACTER SET OCTETS"},
        {"timestamp in dialect 1", st_Firebird_25, 1, TimeStamp(), "DATE"},
        {"time array in dialect 1", st_Firebird_25, 1, Plain(iftTime) + Array({{1, 2}}), "DATE"},
        {"domain", st_Firebird_30, 3, Domain("D_MONEY"), "D_MONEY"},
        {"domain needing quotes", st_Firebird_30, 3, Domain("d money"), "\"d money\""},
        {"type of domain", st_Firebird_30, 3, Domain("D_MONEY") + TType{[](TFldData& f) { f.TypeOf = true; }},
         "TYPE OF D_MONEY"},
        {"type of column", st_Firebird_30, 3, Domain("") + TType{[](TFldData& f) {
                                                  // TYPE OF COLUMN takes the table and column from
                                                  // TypeOfTbl and TypeOfFld and quotes each by the
                                                  // rule, so qty gains quotes and ORDERS does not; the
                                                  // empty domain name is not written.
                                                  f.TypeOf = true;
                                                  f.TypeOfTbl = "ORDERS";
                                                  f.TypeOfFld = "qty";
                                              }},
         "TYPE OF COLUMN ORDERS.\"qty\""},
        {"computed", st_Firebird_30, 3, Integer() + Computed("(QTY * PRICE)"), "INTEGER COMPUTED BY (QTY * PRICE)"},
        {"computed, type not known", st_Firebird_30, 3, Plain(iftUnknown) + Computed("(QTY * PRICE)"),
         "COMPUTED BY (QTY * PRICE)"},
        {"returned argument", st_Firebird_30, 3, Integer() + TType{[](TFldData& f) { f.FncParameter = 2; }},
         "PARAMETER 2"},
        {"unknown type", st_Firebird_30, 3, Plain(iftUnknown), "? DataType"},
    };
    // Fresh objects for each row keep the version and dialect settings from leaking into the next
    // row; the column has no owner (nullptr).
    for (const TypeCase& c : cases) {
        TObjs objs;
        Configure(objs, c.version, "UTF8");
        objs.IBServerOptions.SQLDialect = c.dialect;
        TFldData fld(&objs, nullptr);
        c.type(fld);
        EXPECT_EQ(fld.FieldTypeDef(), c.expected) << c.what;
    }
}

// With a TUdfData owner, the same Blob(0, 4096) that gives BLOB SEGMENT SIZE 4096 for a column is
// written as plain BLOB.
TEST(FieldTypeDef, ExternalFunctionBlobArgumentsCarryNoSegmentSize) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "UTF8");
    TUdfData udf(&objs);
    TFldData arg(&objs, &udf);
    Blob(0, 4096)(arg);
    EXPECT_EQ(arg.FieldTypeDef(), "BLOB");
}

struct TypeDefCase {
    const char* what;
    TIBSQLServerVersionType version;
    TType type;
    const char* expected;
};

// TypeDef appends to FieldTypeDef in a fixed order: character set, identity, default, NOT NULL,
// CHECK, and COLLATE last. Identity drops NOT NULL on Firebird 3 and is dropped itself on Firebird
// 2.5. The database's own set WIN1252 is written only when a collation follows it. A double-quoted
// dialect-1 default is rewritten as an apostrophe literal: "O'Neil" becomes 'O''Neil'.
TEST(TypeDef, AddsCharacterSetIdentityDefaultNullCheckAndCollation) {
    const TypeDefCase cases[] = {
        {"worked example", st_Firebird_30, VarChar(20) + CharSet("UTF8") + Default("'X'") + NotNull(),
         "VARCHAR(20) CHARACTER SET UTF8 DEFAULT 'X' NOT NULL"},
        {"identity, Firebird 3", st_Firebird_30, Integer() + Identity() + NotNull(),
         "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
        {"identity, Firebird 4", st_Firebird_40, Integer() + Identity(), "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
        {"identity, Firebird 2.5", st_Firebird_25, Integer() + Identity(), "INTEGER"},
        {"database's own character set with a collation", st_Firebird_30,
         VarChar(10) + CharSet("WIN1252") + Collate("PXW_INTL"), "VARCHAR(10) CHARACTER SET WIN1252 COLLATE PXW_INTL"},
        {"database's own character set alone", st_Firebird_30, VarChar(10) + CharSet("WIN1252"), "VARCHAR(10)"},
        {"dialect-1 string default", st_Firebird_30, VarChar(10) + Default("\"O'Neil\""),
         "VARCHAR(10) DEFAULT 'O''Neil'"},
        {"check", st_Firebird_30, SmallInt() + Default("0") + NotNull() + Check("(VALUE IN (0,1))"),
         "SMALLINT DEFAULT 0 NOT NULL CHECK(VALUE IN (0,1))"},
        {"column default on Firebird 2.1", st_Firebird_21, Integer() + Default("0"), "INTEGER DEFAULT 0"},
        {"octets column names no second character set", st_Firebird_30, Text(iftBinary, 8) + CharSet("OCTETS"),
         "CHAR(8) CHARACTER SET OCTETS"},
        {"array with a character set", st_Firebird_30, Char(2) + Array({{1, 3}}) + CharSet("UTF8"),
         "CHAR(2) [1:3] CHARACTER SET UTF8"},
    };
    for (const TypeDefCase& c : cases) {
        TObjs objs;
        // The database set is WIN1252 here, and character-set comparison is switched on in the
        // compare options for every row.
        Configure(objs, c.version, "WIN1252");
        objs.IBServerOptions.IBCompareOptions.FldCharsetCompare = true;
        TFldData fld(&objs, nullptr);
        c.type(fld);
        EXPECT_EQ(fld.TypeDef(), c.expected) << c.what;
    }
}

// A domain-based column repeats its default even when it equals the domain's, and TYPE OF goes
// before the domain name. A parameter of a TPrcData owner writes its default as "= value". When
// DefaultSource holds a clause that begins with default or =, it is written verbatim, and a
// trailing line comment gets CR LF so that later text is not commented out. A bare "5" source is
// ignored in favour of the stored default.
TEST(TypeDef, DomainBasedItemsAndParametersWriteTheirDefaultByTheirRules) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "UTF8");
    AddDomain(objs, "D_QTY", Integer() + Default("1"));
    TFldData column(&objs, nullptr);
    (Domain("D_QTY") + Default("1"))(column);
    EXPECT_EQ(column.TypeDef(), "D_QTY DEFAULT 1") << "the domain's own default is repeated";
    column.SetDefValue("2");
    EXPECT_EQ(column.TypeDef(), "D_QTY DEFAULT 2") << "a default overriding the domain's is kept";
    column.TypeOf = true;
    EXPECT_EQ(column.TypeDef(), "TYPE OF D_QTY DEFAULT 2");

    TPrcData prc(&objs);
    TFldData param(&objs, &prc);
    (Integer() + Default("5"))(param);
    EXPECT_EQ(param.TypeDef(), "INTEGER = 5");
    // The default as the catalogue keeps it: blanks, keyword and comments, a line comment closed.
    param.DefaultSource = "default   5 /* five */";
    EXPECT_EQ(param.TypeDef(), "INTEGER default   5 /* five */");
    param.DefaultSource = "=5 -- five";
    EXPECT_EQ(param.TypeDef(), "INTEGER =5 -- five\r\n");
    param.DefaultSource = "5";
    EXPECT_EQ(param.TypeDef(), "INTEGER = 5") << "a source that is not a default clause is not written";
    // TypeDef reads the server version at each call: on the same parameter, Firebird 2.1 drops the
    // default entirely.
    objs.IBServerOptions.SQLServerVersion = st_Firebird_21;
    EXPECT_EQ(param.TypeDef(), "INTEGER") << "no parameter defaults before this server";
}

// Dialect decides code 35: TIMESTAMP in dialect 3 and DATE in dialect 1. Subtype 1 turns codes 14
// and 37 into the binary types, and 28 and 29 also set WithTimeZone. Codes 17 and 23 both give
// boolean, 24 and 25 both give DECFLOAT, and the unlisted 99 gives iftUnknown.
TEST(FldTypeFromIbType, MapsEveryCatalogueTypeCode) {
    const struct {
        int type, subType, dialect;
        TDBFieldType expected;
        bool timeZone;
    } cases[] = {
        {7, 0, 3, iftSmallInt, false},   {8, 0, 3, iftInteger, false},     {9, 0, 3, iftQuad, false},
        {10, 0, 3, iftFloat, false},     {12, 0, 3, iftDate, false},       {13, 0, 3, iftTime, false},
        {14, 0, 3, iftChar, false},      {14, 1, 3, iftBinary, false},     {16, 0, 3, iftBigInt, false},
        {17, 0, 3, iftBoolean, false},   {23, 0, 3, iftBoolean, false},    {24, 0, 3, iftDecFloat, false},
        {25, 0, 3, iftDecFloat, false},  {26, 0, 3, iftNumeric, false},    {27, 0, 3, iftDoublePrecision, false},
        {28, 0, 3, iftTime, true},       {29, 0, 3, iftTimeStamp, true},   {35, 0, 3, iftTimeStamp, false},
        {35, 0, 1, iftDate, false},      {37, 0, 3, iftVarchar, false},    {37, 1, 3, iftVarBinary, false},
        {40, 0, 3, iftCstring, false},   {261, 1, 3, iftBlob, false},      {99, 0, 3, iftUnknown, false},
    };
    // A fresh field for each row means WithTimeZone must be set by the mapping itself; it is
    // expected false for every code except 28 and 29.
    for (const auto& c : cases) {
        TObjs objs;
        Configure(objs, st_Firebird_30, "UTF8");
        objs.IBServerOptions.SQLDialect = c.dialect;
        TFldData fld(&objs, nullptr);
        EXPECT_EQ(fld.FldTypeFromIbType(c.type, c.subType), c.expected) << c.type;
        EXPECT_EQ(fld.WithTimeZone, c.timeZone) << c.type;
    }
}

// A set equal to the database's, WIN1252, is cleared, and a collation named like its set is
// dropped; a different set and collation are kept, together with the set id 4.
TEST(GetCharsetCollation, KeepsOnlyWhatDiffersFromTheDefaults) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "WIN1252");
    AddDomain(objs, "D_NAME", VarChar(20) + CharSet("UTF8") + Collate("UNICODE_CI"));

    TFldData own(&objs, nullptr);
    VarChar(10)(own);
    own.GetCharsetCollation(53, "WIN1252", 0, "WIN1252");
    EXPECT_EQ(own.CharSet, "");
    EXPECT_EQ(own.Collation, "") << "a set's default collation bears its name";
    own.GetCharsetCollation(4, "UTF8", 3, "UNICODE_CI");
    EXPECT_EQ(own.CharSet, "UTF8");
    EXPECT_EQ(own.CharSetID, 4);
    EXPECT_EQ(own.Collation, "UNICODE_CI");

    TFldData ofDomain(&objs, nullptr);
    Domain("D_NAME")(ofDomain);
    ofDomain.GetCharsetCollation(4, "UTF8", 3, "UNICODE_CI");
    EXPECT_EQ(ofDomain.Collation, "") << "the domain's collation is not repeated";

    // With no database set configured, NONE is not recorded either.
    TObjs noCharset;
    Configure(noCharset, st_Firebird_30, "");
    TFldData none(&noCharset, nullptr);
    Char(5)(none);
    none.GetCharsetCollation(0, "NONE", 0, "NONE");
    EXPECT_EQ(none.CharSet, "");

    TFldData number(&objs, nullptr);
    Integer()(number);
    // An integer keeps no collation even when one is passed.
    number.GetCharsetCollation(0, "", 7, "X");
    EXPECT_EQ(number.Collation, "");

    // A computed column stores both set and collation. Rereading the same field with the UTF8
    // collation switches TypeDef from the bare COMPUTED BY form back to the declared type.
    TFldData computed(&objs, nullptr);
    (VarChar(10) + Computed("(A || B)"))(computed);
    computed.GetCharsetCollation(4, "UTF8", 3, "UNICODE_CI");
    EXPECT_EQ(computed.CharSet, "UTF8") << "a computed column's character set belongs to its type";
    EXPECT_EQ(computed.Collation, "UNICODE_CI") << "the collation its expression gives it";
    EXPECT_EQ(computed.TypeDef(), "COMPUTED BY (A || B)")
        << "a declared type takes no collation: the server infers type, set and collation from the expression";
    computed.GetCharsetCollation(4, "UTF8", 0, "UTF8");
    EXPECT_EQ(computed.TypeDef(), "VARCHAR(10) COMPUTED BY (A || B)") << "the set's own collation: the declared type";
}

// Assign copies the name, the converted default 'a' and nullability, but sets PositionTarget to -1
// and leaves ArrayBounds empty. AssignDataType copies the type and the set only: the copy stays
// nullable and unnamed, and it holds CharSet WIN1252 although FieldTypeDef leaves it out.
TEST(FieldCopies, AssignCopiesTheItemAndAssignDataTypeOnlyTheType) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "UTF8");
    TFldData source(&objs, nullptr);
    source.SetObjName("C");
    (VarChar(10) + CharSet("WIN1252") + Default("\"a\"") + NotNull() + Array({{1, 2}}))(source);
    source.PositionTarget = 7;
    source.DefaultSource = "default \"a\"";

    TFldData copy(&objs, nullptr);
    copy.Assign(source);
    EXPECT_EQ(copy.ObjName(), "C");
    EXPECT_EQ(copy.FDefValue, "'a'") << "the default is copied as read";
    EXPECT_EQ(copy.DefaultClause(), "DEFAULT 'a'") << "the dialect-1 source is not copied with it";
    EXPECT_FALSE(copy.Nullable);
    EXPECT_EQ(copy.PositionTarget, -1);
    EXPECT_TRUE(copy.ArrayBounds.empty());

    TFldData type(&objs, nullptr);
    type.AssignDataType(source);
    EXPECT_EQ(type.FieldTypeDef(), "VARCHAR(10)");
    EXPECT_EQ(type.CharSet, "WIN1252");
    EXPECT_TRUE(type.Nullable);
    EXPECT_EQ(type.ObjName(), "");
}

// CompareDataTypes(a, b) is 1 when every value of b fits a, -1 when some may not, and 0 for equal
// types; "integer to bigint" means a is BigInt and b is Integer. Numeric(9,2) cannot take every
// integer, since values times 100 overflow nine digits, while Numeric(18,2) can. VarChar(11) fits
// -2147483648, which is 11 characters; VarChar(5) does not. A missing domain gives 1.
TEST(CompareDataTypes, TellsWideningFromNarrowing) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "UTF8");
    AddDomain(objs, "D_SHORT", VarChar(5));
    const struct {
        TType a, b;
        int expected;
        const char* what;
    } cases[] = {
        {VarChar(20), VarChar(10), 1, "longer string"},
        {VarChar(10), VarChar(20), -1, "shorter string"},
        {VarChar(10), VarChar(10), 0, "same"},
        {Char(20), VarChar(10), 1, "both strings, types differ"},
        {Char(10), VarChar(20), -1, "shorter string of the other type"},
        {BigInt(), Integer(), 1, "integer to bigint"},
        {SmallInt(), Integer(), -1, "integer to smallint"},
        {Double(), Float(), 1, "float to double"},
        {Float(), Double(), -1, "double to float"},
        {Numeric(18, 2), Numeric(9, 2), 1, "scaled integer to scaled bigint"},
        {Numeric(9, 2), Numeric(18, 2), -1, "scaled bigint to scaled integer"},
        {VarChar(20), Integer(), 1, "integer to string"},
        {Integer(), VarChar(20), -1, "string to integer"},
        {VarChar(10), Blob(1), -1, "blob to string"},
        {Domain("D_SHORT"), VarChar(10), -1, "a domain is judged by its type"},
        {Domain("D_MISSING"), VarChar(10), 1, "a missing domain"},
        {Integer() + Array({{1, 5}}), Integer() + Array({{1, 10}}), -1, "other bounds"},
        {Numeric(9, 2), Integer(), -1, "integer to scaled integer: stored values overflow"},
        {Numeric(9, 5), Integer(), -1, "integer to more decimals"},
        {Numeric(18, 2), BigInt(), -1, "bigint to scaled bigint"},
        {Numeric(18, 2), Integer(), 1, "integer to scaled bigint"},
        {Integer(), Numeric(9, 2), -1, "decimals dropped"},
        {Numeric(15, 0), Numeric(15, 2), -1, "scale decreased"},
        {Numeric(15, 2), Numeric(18, 2), -1, "integer digits decreased"},
        {Integer(), SmallInt(), 1, "smallint to integer"},
        {Numeric(9, 0), Integer(), 1, "integer to numeric(9,0): same storage"},
        {Integer(), Numeric(9, 0), 1, "numeric(9,0) to integer: same storage"},
        {Date(), TimeStamp(), -1, "timestamp to date"},
        {Plain(iftTime), TimeStamp(), -1, "timestamp to time"},
        {TimeStamp(), Date(), 1, "date to timestamp"},
        {VarChar(5), Integer(), -1, "integer to too short a string"},
        {VarChar(11), Integer(), 1, "integer to a wide enough string"},
        {VarChar(10) + CharSet("WIN1252"), VarChar(10), -1, "UTF8 to a single-byte set"},
        {VarChar(10), VarChar(10) + CharSet("WIN1252"), 1, "a single-byte set to UTF8"},
    };
    // Fresh fields for each row share objs, so D_SHORT resolves to the domain added above.
    for (const auto& c : cases) {
        TFldData a(&objs, nullptr);
        TFldData b(&objs, nullptr);
        c.a(a);
        c.b(b);
        EXPECT_EQ(CompareDataTypes(&a, &b), c.expected) << c.what;
    }
}

// "Orders" and "qty" need quotes, while ID and TOTAL do not. Table Def joins column definitions
// with a comma and CR LF. SetSkipComputedDef leaves TOTAL out of Def, yet HasComputedColumns stays
// true. A global temporary table adds ON COMMIT PRESERVE ROWS on a new line. An external file path
// becomes a literal with its apostrophe doubled, placed before the column list. A domain's DropDef
// is preceded by a comment naming the domain and its class.
TEST(ColumnDdl, ColumnTableAndDomainTexts) {
    TObjs objs;
    Configure(objs, st_Firebird_30, "UTF8");
    TTblData* t = AddTable(objs, "Orders", {{"ID", Integer() + NotNull()},
                                             {"qty", SmallInt()},
                                             {"TOTAL", Integer() + Computed("(ID * 2)")}});
    TFldData* qty = t->Flds.Find("qty");
    EXPECT_EQ(qty->Def(), "\"qty\" SMALLINT");
    EXPECT_EQ(qty->CreateDef(), "ALTER TABLE \"Orders\" ADD \"qty\" SMALLINT");
    EXPECT_EQ(qty->DropDef(), "ALTER TABLE \"Orders\" DROP \"qty\"");
    EXPECT_EQ(qty->Caption(), "qty");

    EXPECT_EQ(t->Def(),
              "CREATE TABLE \"Orders\"(ID INTEGER NOT NULL,\r\n\"qty\" SMALLINT,\r\nTOTAL INTEGER COMPUTED BY (ID * 2))");
    t->SetSkipComputedDef(true);
    EXPECT_EQ(t->Def(), "CREATE TABLE \"Orders\"(ID INTEGER NOT NULL,\r\n\"qty\" SMALLINT)");
    EXPECT_EQ(t->DropDef(), "DROP TABLE \"Orders\"");
    EXPECT_TRUE(t->HasComputedColumns());
    EXPECT_FALSE(t->HasIdentity());

    TTblData* gtt = AddTable(objs, "TMP", {{"ID", Integer()}});
    gtt->GlobalTemporary = true;
    gtt->TblOnCommit = tocPreserve;
    EXPECT_EQ(gtt->Def(), "CREATE GLOBAL TEMPORARY TABLE TMP(ID INTEGER)\r\n ON COMMIT PRESERVE ROWS");
    TTblData* ext = AddTable(objs, "EXT", {{"C", Char(10)}});
    ext->ExternalFile = "/data/o'brien.txt";
    EXPECT_EQ(ext->Def(), "CREATE TABLE EXT\r\nEXTERNAL FILE '/data/o''brien.txt'\r\n(C CHAR(10))");

    TDmnData* flag = AddDomain(objs, "D_FLAG", SmallInt() + Default("0") + NotNull() + Check("(VALUE IN (0,1))"));
    EXPECT_EQ(flag->Def(), "CREATE DOMAIN D_FLAG AS SMALLINT DEFAULT 0 NOT NULL CHECK(VALUE IN (0,1))");
    EXPECT_EQ(flag->Caption(), "D_FLAG");
    EXPECT_EQ(flag->DropDef(), "/* Drop: D_FLAG (TDmnData) */\r\nDROP DOMAIN D_FLAG");
}

}  // namespace
