// Queries of the Firebird connection against the real server: named parameters, every
// Firebird 3 data type read and written exactly, blobs of any size, errors, navigation.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;

namespace {

// An attached connection over a UTF8 scratch database.
struct Fixture {
    // Runs the DDL through the scratch database before attaching, so the new attachment already
    // sees the tables. It then attaches with the UTF8 character set, points the connection at that
    // attachment and connects. SetDatabase has to come before SetConnected(true).
    explicit Fixture(const std::string& ddl = "") {
        if (!ddl.empty()) Scratch.ExecuteAll(ddl);
        Database = NewAttachment(Scratch.ConnectionString(), "UTF8");
        Connection.SetDatabase(Database.get());
        // Any text the connection reports through OnErrorMessage becomes a nonfatal failure of the
        // running test. Tests that expect an error check the thrown exception instead.
        Connection.OnErrorMessage = [](TObject*, const std::string& t) { ADD_FAILURE() << t; };
        Connection.SetConnected(true);
    }
    // Each call builds a fresh query from the connection, with the given text as its only SQL
    // line. The caller owns it through the unique_ptr.
    std::unique_ptr<TQORQuery> Query(const std::string& text) {
        auto q = Connection.CreateQuery();
        q->SQL().Add(text);
        return q;
    }
    // The server's own text of a value: CAST(<expr> AS VARCHAR(40)).
    std::string ServerText(const std::string& expr, const std::string& where) {
        // The cast makes the server render the value itself, which gives a reference text to
        // compare with the client's AsString. `where` must select a row, because the first column
        // of the current row is read right after Open. For example, ServerText("C_NUM", "ID = 7")
        // returns the server's text of row 7.
        auto q = Query("SELECT CAST(" + expr + " AS VARCHAR(40)) FROM ALLTYPES WHERE " + where);
        q->Open();
        return q->Fields()[0].AsString();
    }

    // Members are destroyed in reverse order: Connection first, then the attachment it points to,
    // then the scratch database. The connection only holds Database.get(), so the unique_ptr keeps
    // ownership.
    ScratchDatabase Scratch;
    std::unique_ptr<TIBDatabase> Database;
    TQORConnectionIBX Connection;
};

// Two tables with identical columns, separated by ';' for ExecuteAll. ALLTYPES receives each value
// through a typed parameter, and COPIED receives the same value through a parameter assigned from
// the field read back. The test then joins the two tables on ID to compare them.
const char* kAllTypes =
    "CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, C_SMALLINT SMALLINT, C_INTEGER INTEGER, "
    "C_BIGINT BIGINT, C_FLOAT FLOAT, C_DOUBLE DOUBLE PRECISION, C_NUM NUMERIC(18,4), C_DEC DECIMAL(9,2), "
    "C_NUM4 NUMERIC(4,1), C_DATE DATE, C_TIME TIME, C_TS TIMESTAMP, C_CHAR CHAR(5), C_VARCHAR VARCHAR(20), "
    "C_OCTETS VARCHAR(8) CHARACTER SET OCTETS, C_WIN VARCHAR(10) CHARACTER SET WIN1251, C_BOOL BOOLEAN, "
    "C_TEXT BLOB SUB_TYPE TEXT, C_BIN BLOB SUB_TYPE BINARY);"
    "CREATE TABLE COPIED (ID INTEGER NOT NULL PRIMARY KEY, C_SMALLINT SMALLINT, C_INTEGER INTEGER, "
    "C_BIGINT BIGINT, C_FLOAT FLOAT, C_DOUBLE DOUBLE PRECISION, C_NUM NUMERIC(18,4), C_DEC DECIMAL(9,2), "
    "C_NUM4 NUMERIC(4,1), C_DATE DATE, C_TIME TIME, C_TS TIMESTAMP, C_CHAR CHAR(5), C_VARCHAR VARCHAR(20), "
    "C_OCTETS VARCHAR(8) CHARACTER SET OCTETS, C_WIN VARCHAR(10) CHARACTER SET WIN1251, C_BOOL BOOLEAN, "
    "C_TEXT BLOB SUB_TYPE TEXT, C_BIN BLOB SUB_TYPE BINARY)";

// Builds a byte string from int values, each narrowed to char, so 255 and 128 become single bytes.
// It also keeps embedded zero bytes, which a string literal would stop at.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

}  // namespace

// Each case gives the text as written, the text the scanner must send to the server and the
// parameter names in marker order. They cover quoted literals, doubled colons, quoted names,
// repeated names and the characters that may come before a colon.
TEST(qorIBXQueryTest, NamedParameterScanner) {
    struct Case {
        std::string text, sent;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = ':B' AND C = :\"my name\"",
         "SELECT * FROM T WHERE A = ? AND B = ':B' AND C = ?",
         {"A", "my name"}},
        {"a::b", "a:b", {}},
        {"SELECT :a, :a FROM T", "SELECT ?, ? FROM T", {"a", "a"}},
        {"x=:a+1 AND f(:b,:c)", "x=?+1 AND f(?,?)", {"a", "b", "c"}},
        {":A = 1", ":A = 1", {}},                       // not at the very start
        {"x = :", "x = :", {}},                         // nothing after the colon
        {"x = : a", "x = : a", {}},                     // a blank after it
        {"abc:d", "abc:d", {}},                         // after a letter: not a parameter
        {"x12:d", "x12:d", {}},                         // after a digit inside a word
        {"12:d", "12?", {"d"}},                         // after digits only
        {"T = '12:30' AND \"COL:X\" = :v AND `q:z` = 1", "T = '12:30' AND \"COL:X\" = ? AND `q:z` = 1", {"v"}},
        {"x = :a.b;", "x = ?;", {"a.b"}},
        {"x = :'odd name'||y", "x = ?||y", {"odd name"}},
        {"x = ? AND y = :y", "x = ? AND y = ?", {"", "y"}},
        {"x = :a\r\n", "x = ?\r\n", {"a"}},
    };
    // IBPreprocessSQL returns the text to send and fills `names` by reference. The vector starts
    // empty for each case, so leftovers from an earlier case cannot hide a mismatch.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(IBPreprocessSQL(c.text, names), c.sent) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST(qorIBXQueryTest, NamedParametersOnTheServer) {
    Fixture f("CREATE TABLE T (A INTEGER, B VARCHAR(10), \"my name\" INTEGER)");
    // ':B' sits inside a string literal, so it is stored as text. The SELECT below must match it
    // as a literal and not as a parameter.
    auto ins = f.Query("INSERT INTO T VALUES (1, ':B', 2)");
    ins->ExecSQL();
    auto q = f.Query("SELECT COUNT(*) FROM T WHERE A = :A AND B = ':B' AND \"my name\" = :\"my name\"");
    // Only :A and :"my name" are markers; the quoted ':B' is not one. The second parameter keeps
    // the name without its double quotes.
    ASSERT_EQ(q->Params().Count(), 2);
    EXPECT_EQ(q->Params()[1].Name(), "my name");
    q->ParamByName("a").SetAsInteger(1);  // names match without regard to case
    q->ParamByName("my name").SetAsInteger(2);
    q->Open();
    // A count of 1 shows that both parameters reached the server with the values set above.
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);

    // One value for every marker of a name; values survive a change of the text.
    auto twice = f.Query("SELECT CAST(:a AS INTEGER) + CAST(:a AS INTEGER) FROM RDB$DATABASE");
    // The two markers of :a become two parameters with the same name. One ParamByName assignment
    // must fill both, giving 21 + 21 = 42.
    ASSERT_EQ(twice->Params().Count(), 2);
    twice->ParamByName("A").SetAsInteger(21);
    twice->Open();
    EXPECT_EQ(twice->Fields()[0].AsInteger(), 42);
    // The text is replaced with one that still uses :a but has only one marker. The value 21 set
    // earlier must carry over, so 21 * 2 gives 42 again.
    twice->SQL().Clear();
    twice->SQL().Add("SELECT CAST(:a AS INTEGER) * 2 FROM RDB$DATABASE");
    twice->Open();
    EXPECT_EQ(twice->Fields()[0].AsInteger(), 42);

    // Without the scanner the markers are positional.
    auto positional = f.Query("SELECT CAST(? AS INTEGER) + 1 FROM RDB$DATABASE");
    // With ParamCheck off, the text is sent unchanged and its '?' is a positional parameter.
    // Prepare reports one parameter, and 9 + 1 gives 10.
    positional->SetParamCheck(false);
    positional->Prepare();
    ASSERT_EQ(positional->Params().Count(), 1);
    positional->Params()[0].SetAsInteger(9);
    positional->Open();
    EXPECT_EQ(positional->Fields()[0].AsInteger(), 10);
}

// Each case writes one value through a typed setter into its own row, then reads it back. It
// checks the text, the field type and NULL-ness, copies the value through Assign, and for exact
// types compares the text with the server's.
TEST(qorIBXQueryTest, EveryTypeRoundTripsExactly) {
    Fixture f(kAllTypes);
    struct Case {
        std::string column;
        std::function<void(TQORParam&)> set;
        std::string text;  // AsString of the value read back
        TDBFieldType type;
    } cases[] = {
        {"C_SMALLINT", [](TQORParam& p) { p.SetAsInteger(-32768); }, "-32768", iftSmallInt},
        {"C_INTEGER", [](TQORParam& p) { p.SetAsInteger(2147483647); }, "2147483647", iftInteger},
        {"C_BIGINT", [](TQORParam& p) { p.SetAsInt64(INT64_MIN); }, "-9223372036854775808", iftBigInt},
        {"C_FLOAT", [](TQORParam& p) { p.SetAsFloat(1.1f); }, "1.1", iftFloat},
        {"C_DOUBLE", [](TQORParam& p) { p.SetAsDouble(0.1); }, "0.1", iftDoublePrecision},
        {"C_DOUBLE", [](TQORParam& p) { p.SetAsDouble(-1.7976931348623157e308); }, "-1.7976931348623157e+308",
         iftDoublePrecision},
        {"C_NUM", [](TQORParam& p) { p.SetAsScaled({123456789012345678, -4}); }, "12345678901234.5678", iftNumeric},
        {"C_DEC", [](TQORParam& p) { p.SetAsString("-1234567.89"); }, "-1234567.89", iftDecimal},
        {"C_NUM4", [](TQORParam& p) { p.SetAsScaled({-5, -1}); }, "-0.5", iftNumeric},
        {"C_DATE", [](TQORParam& p) { p.SetAsDate({2024, 2, 29}); }, "2024-02-29", iftDate},
        {"C_DATE", [](TQORParam& p) { p.SetAsDate({1, 1, 1}); }, "0001-01-01", iftDate},
        {"C_DATE", [](TQORParam& p) { p.SetAsDate({9999, 12, 31}); }, "9999-12-31", iftDate},
        {"C_TIME", [](TQORParam& p) { p.SetAsTime({23, 59, 59, 9999}); }, "23:59:59.9999", iftTime},
        {"C_TS", [](TQORParam& p) { p.SetAsTimeStamp({{1858, 11, 17}, {0, 0, 0, 1}}); }, "1858-11-17 00:00:00.0001",
         iftTimeStamp},
        {"C_TS", [](TQORParam& p) { p.SetAsTimeStamp({{1600, 3, 1}, {13, 45, 10, 1230}}); },
         "1600-03-01 13:45:10.1230", iftTimeStamp},
        {"C_TS", [](TQORParam& p) { p.SetAsString("2023-12-31 23:59:59.5"); }, "2023-12-31 23:59:59.5000",
         iftTimeStamp},
        {"C_CHAR", [](TQORParam& p) { p.SetAsString("ab"); }, "ab   ", iftChar},
        {"C_VARCHAR", [](TQORParam& p) { p.SetAsString("Привет, мир"); }, "Привет, мир", iftVarchar},
        {"C_OCTETS", [](TQORParam& p) { p.SetAsBytes(Bytes({0, 255, 1, 128})); }, Bytes({0, 255, 1, 128}),
         iftVarchar},
        {"C_WIN", [](TQORParam& p) { p.SetAsString("Ёлка"); }, "Ёлка", iftVarchar},
        {"C_BOOL", [](TQORParam& p) { p.SetAsBoolean(true); }, "TRUE", iftBoolean},
        {"C_BOOL", [](TQORParam& p) { p.SetAsBoolean(false); }, "FALSE", iftBoolean},
        {"C_TEXT", [](TQORParam& p) { p.SetAsString("Текст"); }, "Текст", iftBlob},
        {"C_BIN", [](TQORParam& p) { p.SetAsBytes(Bytes({0, 1, 0, 2})); }, Bytes({0, 1, 0, 2}), iftBlob},
        {"C_INTEGER", [](TQORParam& p) { p.Clear(); }, "", iftInteger},
    };
    // Row IDs run from 1 to 25 in case order. The typed checks below look rows up by these
    // numbers, so adding or moving a case shifts them.
    int id = 0;
    for (const Case& c : cases) {
        // Labels every failure in this iteration with the column and the expected text.
        SCOPED_TRACE(c.column + " " + c.text);
        ++id;
        // Only ID and the tested column are written, so every other column of the row is NULL. Row
        // 23 relies on this for its C_INTEGER check.
        auto ins = f.Query("INSERT INTO ALLTYPES (ID, " + c.column + ") VALUES (:ID, :V)");
        ins->ParamByName("ID").SetAsInteger(id);
        c.set(ins->ParamByName("V"));
        ins->ExecSQL();

        auto q = f.Query("SELECT " + c.column + " FROM ALLTYPES WHERE ID = :ID");
        q->ParamByName("ID").SetAsInteger(id);
        q->Open();
        ASSERT_FALSE(q->Eof());
        const TQORField& field = q->FieldByName(c.column);
        EXPECT_EQ(field.AsString(), c.text);
        EXPECT_EQ(field.FieldType(), c.type);
        // An empty expected text marks the Clear case alone. CHAR values are padded ("ab   "), so
        // no non-NULL case expects an empty text.
        EXPECT_EQ(field.IsNull(), c.text.empty());

        // A parameter assigned from the field writes the same value into the copy.
        auto copy = f.Query("INSERT INTO COPIED (ID, " + c.column + ") VALUES (:ID, :V)");
        copy->ParamByName("ID").SetAsInteger(id);
        // Assign carries the field's value into the parameter. The join below then shows that the
        // copy equals the original.
        copy->ParamByName("V").Assign(field);
        copy->ExecSQL();
        // IS NOT DISTINCT FROM counts two NULLs as equal, so the Clear case (row 25) also yields
        // 1. A plain = would give 0 for that row.
        auto same = f.Query("SELECT COUNT(*) FROM ALLTYPES A JOIN COPIED B ON B.ID = A.ID WHERE A.ID = " +
                            std::to_string(id) + " AND A." + c.column + " IS NOT DISTINCT FROM B." + c.column);
        same->Open();
        EXPECT_EQ(same->Fields()[0].AsInteger(), 1);

        // Texts of exact numbers and of dates and times are the server's own.
        if (c.type == iftNumeric || c.type == iftDecimal || c.type == iftDate || c.type == iftTime ||
            c.type == iftTimeStamp) {
            // Only numeric, decimal, date, time and timestamp texts are compared with the server's
            // cast. For example, row 14 must read "1858-11-17 00:00:00.0001" both ways.
            EXPECT_EQ(c.text, f.ServerText(c.column, "ID = " + std::to_string(id)));
        }
    }

    // Typed reads of the same rows.
    auto q = f.Query("SELECT * FROM ALLTYPES ORDER BY ID");
    // Rows are read in ID order. The map keys below are the row IDs given out in the loop above,
    // so each lambda sees the row its case wrote.
    q->Open();
    std::map<int, std::function<void(TQORFields&)>> checks = {
        {1, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_SMALLINT").AsInteger(), -32768); }},
        {3, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_BIGINT").AsInt64(), INT64_MIN); }},
        {4, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_FLOAT").AsDouble(), double(1.1f)); }},
        {7,
         [](TQORFields& r) {
             const TQORField& n = r.FieldByName("C_NUM");
             // AsScaled returns the stored integer and its scale unchanged: 123456789012345678 ×
             // 10^-4.
             EXPECT_EQ(n.AsScaled(), (TQORScaledInt{123456789012345678, -4}));
             EXPECT_EQ(n.SQLScale(), -4);
             EXPECT_EQ(n.AsInt64(), 12345678901235);  // rounded half away from zero
         }},
        {9, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_NUM4").AsInt64(), -1); }},
        {13, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_TIME").AsTime(), (TQORTime{23, 59, 59, 9999})); }},
        {15,
         [](TQORFields& r) {
             EXPECT_EQ(r.FieldByName("C_TS").AsTimeStamp(), (TQORTimeStamp{{1600, 3, 1}, {13, 45, 10, 1230}}));
         }},
        {19, [](TQORFields& r) { EXPECT_EQ(r.FieldByName("C_OCTETS").CharSetId(), 1); }},
        {21, [](TQORFields& r) { EXPECT_TRUE(r.FieldByName("C_BOOL").AsBoolean()); }},
        {23,
         [](TQORFields& r) {
             EXPECT_EQ(r.FieldByName("C_TEXT").SQLSubType(), 1);
             EXPECT_EQ(r.FieldByName("C_TEXT").CharSetId(), 4);  // UTF8
             EXPECT_TRUE(r.FieldByName("C_INTEGER").IsNull());
         }},
    };
    // Rows without an entry in `checks` are only counted. The final count must equal the last ID,
    // 25, so no inserted row is missing.
    int rows = 0;
    for (; !q->Eof(); q->Next()) {
        ++rows;
        const int rowId = q->FieldByName("ID").AsInteger();
        if (auto it = checks.find(rowId); it != checks.end()) it->second(q->Fields());
    }
    EXPECT_EQ(rows, id);
}

TEST(qorIBXQueryTest, ExactNumericValues) {
    Fixture f("CREATE TABLE N (ID INTEGER, V NUMERIC(18,4))");
    // Includes the int64 limits at scale 4 (INT64_MIN is -9223372036854775808 and INT64_MAX is
    // 9223372036854775807, shifted four places), zeros, and trailing zeros that must survive as
    // written.
    const char* values[] = {"12345678901234.5678", "-922337203685477.5808", "922337203685477.5807",
                            "0.0001",              "-0.0001",               "0.0000",
                            "1.2300"};
    int id = 0;
    for (const char* text : values) {
        SCOPED_TRACE(text);
        TQORScaledInt scaled;
        // The parsed scaled value is both what one insert sends and what every read-back must
        // equal.
        ASSERT_TRUE(QORStrToScaled(text, scaled));
        // Each value is inserted twice, once as a scaled number and once as text, so the 7 values
        // fill IDs 1 to 14. Both paths must give identical results.
        for (bool asText : {false, true}) {
            auto ins = f.Query("INSERT INTO N VALUES (:ID, :V)");
            ins->ParamByName("ID").SetAsInteger(++id);
            if (asText)
                ins->ParamByName("V").SetAsString(text);
            else
                ins->ParamByName("V").SetAsScaled(scaled);
            ins->ExecSQL();
            auto q = f.Query("SELECT V, CAST(V AS VARCHAR(30)) FROM N WHERE ID = :ID");
            q->ParamByName("ID").SetAsInteger(id);
            q->Open();
            // The client's text must keep all four decimals: "1.2300" and "0.0000" come back with
            // their trailing zeros.
            EXPECT_EQ(q->Fields()[0].AsString(), text);
            EXPECT_EQ(q->Fields()[1].AsString(), text) << "the server stored the same value";
            EXPECT_EQ(q->Fields()[0].AsScaled(), scaled);
        }
    }
}

TEST(qorIBXQueryTest, LargeBinaryAndTextBlobsRoundTripByteForByte) {
    Fixture f("CREATE TABLE B (ID INTEGER, BIN BLOB SUB_TYPE BINARY, TXT BLOB SUB_TYPE TEXT CHARACTER SET UTF8)");
    // A 5 MiB payload filled from mt19937 seeded with 42. The fixed seed gives the same bytes on
    // every run, and & 0xFF keeps one byte per draw.
    std::string binary(5 * 1024 * 1024, '\0');
    std::mt19937 random(42);
    for (char& c : binary) c = static_cast<char>(random() & 0xFF);
    std::string text;
    while (text.size() < 200000) text += "Съешь же ещё этих мягких французских булок, да выпей чаю. ";

    auto ins = f.Query("INSERT INTO B VALUES (1, :BIN, :TXT)");
    ins->ParamByName("BIN").SetAsBytes(binary);
    ins->ParamByName("TXT").SetAsString(text);
    ins->ExecSQL();
    // The commit ends the writing transaction before the SELECT reads the blobs back.
    f.Connection.Commit();

    auto q = f.Query("SELECT BIN, TXT, OCTET_LENGTH(BIN), CHAR_LENGTH(TXT) FROM B");
    q->Open();
    ASSERT_FALSE(q->Eof());
    // OCTET_LENGTH is measured by the server, so it checks the stored size (5242880) apart from
    // the client's read.
    EXPECT_EQ(q->Fields()[2].AsInt64(), static_cast<std::int64_t>(binary.size()));
    const std::string readBinary = q->FieldByName("BIN").AsBytes();
    ASSERT_EQ(readBinary.size(), binary.size());
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both multi-megabyte
    // strings.
    EXPECT_TRUE(readBinary == binary);
    EXPECT_EQ(q->FieldByName("TXT").AsString(), text);
    // Exactly one row exists, so one Next reaches the end.
    q->Next();
    EXPECT_TRUE(q->Eof());
}

// Blobs around the reader's segment buffer (16 KB) and the largest segment (64 KB), the empty
// one included, read back exactly.
TEST(qorIBXQueryTest, BlobsAroundTheSegmentSizesReadBackExactly) {
    Fixture f("CREATE TABLE B (ID INTEGER, BIN BLOB SUB_TYPE BINARY, TXT BLOB SUB_TYPE TEXT CHARACTER SET WIN1252)");
    // Sizes sit on each side of 16384 and 65536, plus zero and 3 * 65536 + 7 = 196615 bytes, which
    // spans several full segments.
    const std::size_t sizes[] = {0, 1, 16383, 16384, 16385, 65535, 65536, 65537, 3 * 65536 + 7};
    std::mt19937 random(7);
    int id = 0;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string binary(size, '\0');
        // One generator is shared across sizes, so each size draws different but reproducible
        // bytes.
        for (char& c : binary) c = static_cast<char>(random() & 0xFF);
        std::string text;
        while (text.size() + 20 < size) text += "Grüße, ça va? ";
        text.append(size - text.size(), '.');  // whole characters, exactly size bytes in UTF-8
        auto ins = f.Query("INSERT INTO B VALUES (:ID, :BIN, :TXT)");
        ins->ParamByName("ID").SetAsInteger(++id);
        ins->ParamByName("BIN").SetAsBytes(binary);
        ins->ParamByName("TXT").SetAsString(text);
        ins->ExecSQL();
        auto q = f.Query("SELECT BIN, TXT, OCTET_LENGTH(BIN) FROM B WHERE ID = :ID");
        q->ParamByName("ID").SetAsInteger(id);
        q->Open();
        ASSERT_FALSE(q->Eof());
        EXPECT_EQ(q->Fields()[2].AsInt64(), static_cast<std::int64_t>(size)) << "the server stored every byte";
        const std::string readBinary = q->FieldByName("BIN").AsBytes();
        EXPECT_EQ(readBinary.size(), size);
        // Size and content are checked separately, so a failure shows which one went wrong.
        EXPECT_TRUE(readBinary == binary);
        EXPECT_EQ(q->FieldByName("TXT").AsString(), text);
    }
}

TEST(qorIBXQueryTest, QueryErrorsCarryTheServerText) {
    Fixture f;
    auto q = f.Query("SELECT * FROM NO_SUCH_TABLE");
    try {
        q->Open();
        // Reached only if Open did not throw.
        FAIL() << "no error";
    } catch (const EIBError& e) {
        EXPECT_NE(std::string(e.what()).find("Table unknown"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
        // The test expects the server's SQL code -204 to be carried on the exception along with
        // the message text.
        EXPECT_EQ(e.SQLCode, -204);
    }
    // After the failed Open the query is not active, and asking it for unknown field or parameter
    // names throws EQORError.
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->FieldByName("X"), EQORError);
    EXPECT_THROW(q->ParamByName("X"), EQORError);

    // The table is committed, so the second CREATE fails on a table that exists. The rollback then
    // ends the transaction the failed statement left behind.
    auto ddl = f.Query("CREATE TABLE T (ID INTEGER)");
    ddl->ExecSQL();
    f.Connection.Commit();
    auto again = f.Query("CREATE TABLE T (ID INTEGER)");
    EXPECT_THROW(again->ExecSQL(), EIBError);
    f.Connection.Rollback();

    // Once the connection is disconnected, opening a new query throws EIBError instead of running
    // the statement.
    f.Connection.SetConnected(false);
    EXPECT_THROW(f.Query("SELECT 1 FROM RDB$DATABASE")->Open(), EIBError);
}

TEST(qorIBXQueryTest, ForwardOnlyNavigationAndProcedures) {
    Fixture f(
        "CREATE TABLE T (ID INTEGER);"
        "INSERT INTO T VALUES (1);INSERT INTO T VALUES (2);INSERT INTO T VALUES (3)");
    // The procedure is created through the scratch database, not through the connection under
    // test.
    f.Scratch.Execute(
        "CREATE PROCEDURE DOUBLED (X INTEGER) RETURNS (Y INTEGER, S VARCHAR(10)) AS BEGIN Y = X * 2; S = 'x'; END");
    f.Connection.Commit();  // a new snapshot sees the procedure
    auto q = f.Query("SELECT ID FROM T ORDER BY ID");
    q->Open();
    EXPECT_TRUE(q->Active());
    std::vector<int> ids;
    // A forward walk over the cursor collects the IDs in the ORDER BY order, stopping when Eof
    // turns true.
    for (; !q->Eof(); q->Next()) ids.push_back(q->Fields()[0].AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // First after reaching the end must show row 1 again, and Last must show row 3.
    q->First();
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
    q->Last();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 3);
    q->Close();
    EXPECT_FALSE(q->Active());

    auto empty = f.Query("SELECT ID FROM T WHERE ID > 3");
    empty->Open();
    EXPECT_TRUE(empty->Eof());

    // EXECUTE PROCEDURE returns its output parameters as fields after ExecSQL, without Open: 21 *
    // 2 = 42, and S = 'x'.
    auto proc = f.Query("EXECUTE PROCEDURE DOUBLED :X");
    proc->ParamByName("X").SetAsInteger(21);
    proc->ExecSQL();
    EXPECT_EQ(proc->FieldByName("Y").AsInteger(), 42);
    EXPECT_EQ(proc->FieldByName("S").AsString(), "x");

    auto upd = f.Query("UPDATE T SET ID = ID + 10 WHERE ID >= :FROM_ID");
    upd->ParamByName("FROM_ID").SetAsInteger(2);
    upd->ExecSQL();
    // Only IDs 2 and 3 meet ID >= 2, so two rows change. RowsAffected is read through the concrete
    // query type.
    EXPECT_EQ(static_cast<TQORIBXQuery&>(*upd).RowsAffected(), 2);
}

// Without the scanner the "?" markers are positional parameters from the moment the text is
// set: values set before Prepare survive it, and an index beyond them is a query error.
TEST(qorIBXQueryTest, PositionalParametersBeforeAndAfterPrepare) {
    Fixture f;
    // All four orders are tried: ParamCheck turned off before or after the text is set, with or
    // without Prepare before the values are set.
    for (bool paramCheckFirst : {true, false}) {
        for (bool prepareFirst : {false, true}) {
            SCOPED_TRACE(std::string(paramCheckFirst ? "ParamCheck before the text" : "ParamCheck after the text") +
                         (prepareFirst ? ", values after Prepare" : ", values before Prepare"));
            auto q = f.Connection.CreateQuery();
            if (paramCheckFirst) q->SetParamCheck(false);
            // The quoted '?:x' is a string literal. It adds no parameter and must come back
            // unchanged.
            q->SQL().Add("SELECT CAST(? AS INTEGER) - CAST(? AS INTEGER), '?:x' FROM RDB$DATABASE");
            if (!paramCheckFirst) q->SetParamCheck(false);
            if (prepareFirst) q->Prepare();
            ASSERT_EQ(q->Params().Count(), 2);
            q->Params()[0].SetAsInteger(50);
            q->Params()[1].SetAsInteger(8);
            // Only indexes 0 and 1 exist, so index 2 throws before anything is sent.
            EXPECT_THROW(q->Params()[2], EQORError);
            q->Open();
            // 50 - 8 = 42, which shows each value went to its own marker in order.
            EXPECT_EQ(q->Fields()[0].AsInteger(), 42);
            EXPECT_EQ(q->Fields()[1].AsString(), "?:x");
        }
    }
}

// A CHAR value arrives padded to the byte length of its declared characters; it is cut back to
// those characters in every multi-byte character set, read in the column's own set.
TEST(qorIBXQueryTest, FixedCharValuesOfMultiByteCharacterSets) {
    struct Case {
        std::string charset;
        int id;
        std::string value;  // as the UTF8 connection writes and reads it: two characters
    } cases[] = {
        {"SJIS_0208", 5, "あa"}, {"EUCJ_0208", 6, "あa"}, {"GB18030", 69, "\xF0\xA0\x80\x80中"},
        {"GBK", 67, "中a"},      {"KSC_5601", 44, "한a"},  {"BIG_5", 56, "中a"},
        {"CP943C", 68, "あa"},   {"UTF8", 4, "я€"},       {"UNICODE_FSS", 3, "яa"},
        {"GB_2312", 57, "中a"},
    };
    // Adds one CHAR(3) column per character set, named C_ followed by the set's name.
    std::string ddl = "CREATE TABLE MB (ID INTEGER";
    for (const Case& c : cases) ddl += ", C_" + c.charset + " CHAR(3) CHARACTER SET " + c.charset;
    Fixture f(ddl + ")");
    std::string values = "INSERT INTO MB VALUES (1";
    // Builds the markers :V0 to :V9 in the order of `cases`, after the fixed ID 1.
    for (std::size_t i = 0; i < std::size(cases); ++i) values += ", :V" + std::to_string(i);
    auto ins = f.Query(values + ")");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        ins->ParamByName("V" + std::to_string(i)).SetAsString(cases[i].value);
    ins->ExecSQL();
    f.Connection.Commit();

    // Through the UTF8 connection every value is its two characters and one blank.
    auto utf8 = f.Query("SELECT * FROM MB");
    utf8->Open();
    // Each value is two characters in a CHAR(3) column, so the UTF8 reading adds exactly one
    // trailing blank.
    for (const Case& c : cases) EXPECT_EQ(utf8->FieldByName("C_" + c.charset).AsString(), c.value + " ") << c.charset;

    // Without transliteration each value comes in its column's set: the same bytes as the
    // server's own VARCHAR of the value.
    velmora::test::AttachedStatement raw(f.Scratch.ConnectionString(), "NONE");
    // Pairs each column with its cast to VARCHAR(3) of the same set. ID comes last so that the
    // text ends without a dangling comma.
    std::string select = "SELECT ";
    for (const Case& c : cases)
        select += "C_" + c.charset + ", CAST(C_" + c.charset + " AS VARCHAR(3) CHARACTER SET " + c.charset + "), ";
    ASSERT_TRUE(raw.Open(select + "ID FROM MB"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].charset);
        // The fields alternate: 2i is the CHAR column of case i and 2i + 1 is its VARCHAR cast.
        const TQORField& fixed = raw.SQL.Fields()[static_cast<int>(2 * i)];
        const TQORField& varying = raw.SQL.Fields()[static_cast<int>(2 * i + 1)];
        EXPECT_EQ(fixed.CharSetId(), cases[i].id);
        // The CHAR bytes, once cut to their three characters, must equal the server's VARCHAR
        // bytes and must end with the padding blank.
        EXPECT_EQ(fixed.AsBytes(), varying.AsBytes());
        EXPECT_EQ(fixed.AsBytes().back(), ' ');
    }
}

// At the end of the data there is no current row: every field reads as NULL.
TEST(qorIBXQueryTest, FieldsAtTheEndOfTheDataAreNull) {
    Fixture f("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10));INSERT INTO T VALUES (7, 'seven')");
    auto empty = f.Query("SELECT ID, NAME FROM T WHERE ID < 0");
    empty->Open();
    ASSERT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->FieldByName("ID").IsNull());
    // A NULL field reads as an empty string.
    EXPECT_EQ(empty->FieldByName("ID").AsString(), "");
    EXPECT_TRUE(empty->FieldByName("NAME").IsNull());

    auto q = f.Query("SELECT ID, NAME FROM T");
    q->Open();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 7);
    q->Next();
    ASSERT_TRUE(q->Eof());
    // Reading after Next has moved past the single row must give NULL, not the old values.
    EXPECT_TRUE(q->FieldByName("ID").IsNull()) << "past the last row";
    q->Last();
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "seven") << "Last shows the last row";
    q->Close();
    // After Close the fields read as NULL too.
    EXPECT_TRUE(q->FieldByName("ID").IsNull()) << "closed";
}

// A statement whose first fetch fails leaves the query closed.
TEST(qorIBXQueryTest, FailingFirstFetchLeavesTheQueryClosed) {
    Fixture f;
    // The statement prepares, and the cast fails only when the row is fetched, so the error comes
    // from Open.
    auto q = f.Query("SELECT CAST('x' AS INTEGER) FROM RDB$DATABASE");
    q->Prepare();
    EXPECT_THROW(q->Open(), EIBError);
    EXPECT_FALSE(q->Active());
    // A new text on the same query object opens normally after the failure.
    q->SQL().Clear();
    q->SQL().Add("SELECT 1 FROM RDB$DATABASE");
    q->Open();
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
}

// An array column does not break a SELECT *: NULL reads as NULL, a value as the bytes of its
// elements in order; writing one through a parameter is refused with a clear text.
TEST(qorIBXQueryTest, ArrayColumnsReadAsTheBytesOfTheirElements) {
    // Row 1 has a NULL array. Row 2 gets its array below through the client API, because a
    // parameter cannot write one.
    Fixture f(
        "CREATE TABLE ARR (ID INTEGER, A INTEGER[1:3], S VARCHAR(5));"
        "INSERT INTO ARR (ID, S) VALUES (1, 'one');INSERT INTO ARR (ID, S) VALUES (2, 'two')");
    // The value is written through the client's array interface.
    f.Connection.StartTransaction();
    TIBDatabase& db = *f.Database;
    TIBTransaction& tr = f.Connection.Transaction();
    ISC_STATUS_ARRAY status;
    ISC_ARRAY_DESC desc{};
    // Fills `desc` with the element type and bounds of ARR.A. The put_slice call below needs them.
    isc_array_lookup_bounds(status, db.Handle(), tr.Handle(), "ARR", "A", &desc);
    // The test treats an empty status text as success of the client call.
    ASSERT_EQ(IBStatusText(status), "");
    ISC_LONG elements[3] = {10, -20, 30};
    ISC_QUAD arrayId{};
    ISC_LONG length = sizeof elements;
    // Stores the three elements as a new array and fills arrayId with its identifier. `length`
    // gives the byte size, 12 here.
    isc_array_put_slice(status, db.Handle(), tr.Handle(), &arrayId, &desc, elements, &length);
    ASSERT_EQ(IBStatusText(status), "");
    // A one-variable input descriptor that passes arrayId as the SQL_ARRAY value of the single '?'
    // in the UPDATE.
    std::vector<char> daBuffer(XSQLDA_LENGTH(1));
    XSQLDA* in = reinterpret_cast<XSQLDA*>(daBuffer.data());
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 1;
    in->sqlvar[0].sqltype = SQL_ARRAY;
    in->sqlvar[0].sqllen = sizeof arrayId;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&arrayId);
    // Length 0 means the statement is a null-terminated string, and 3 is the SQL dialect.
    isc_dsql_execute_immediate(status, db.Handle(), tr.Handle(), 0, "UPDATE ARR SET A = ? WHERE ID = 2", 3, in);
    ASSERT_EQ(IBStatusText(status), "");
    f.Connection.Commit();

    auto q = f.Query("SELECT * FROM ARR ORDER BY ID");
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_TRUE(q->FieldByName("A").IsNull());
    EXPECT_EQ(q->FieldByName("A").FieldType(), iftBinary);
    EXPECT_EQ(q->FieldByName("S").AsString(), "one");
    q->Next();
    ASSERT_FALSE(q->Eof());
    EXPECT_FALSE(q->FieldByName("A").IsNull());
    // The field reads as the raw bytes of the three ISC_LONG elements, in the order they were
    // stored.
    EXPECT_EQ(q->FieldByName("A").AsBytes(), std::string(reinterpret_cast<const char*>(elements), sizeof elements));
    EXPECT_EQ(q->FieldByName("S").AsString(), "two");

    auto upd = f.Query("UPDATE ARR SET A = :A WHERE ID = 1");
    // Assigning the array field to a parameter is accepted. The refusal comes only at ExecSQL,
    // with a text that mentions "Array values".
    upd->ParamByName("A").Assign(q->FieldByName("A"));
    try {
        upd->ExecSQL();
        ADD_FAILURE() << "an array value was written through a parameter";
    } catch (const EQORError& e) {
        EXPECT_NE(std::string(e.what()).find("Array values"), std::string::npos) << e.what();
    }
}

// A statement run by ExecSQL, or a procedure row opened, is never run again by First or Last:
// that would repeat its changes. A SELECT is run again to get back to its first row.
TEST(qorIBXQueryTest, FirstAndLastNeverRepeatAStatementWithoutCursor) {
    Fixture f("CREATE TABLE T (ID INTEGER);CREATE GENERATOR G");
    // Counts the rows of T with a separate query, so the query under test keeps its state.
    auto count = [&f] {
        auto c = f.Query("SELECT COUNT(*) FROM T");
        c->Open();
        return c->Fields()[0].AsInteger();
    };
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Open" : "ExecSQL");
        // The generator gives each run a new ID. RETURNING makes the insert yield one row, which
        // is read as field ID.
        auto ins = f.Query("INSERT INTO T (ID) VALUES (GEN_ID(G, 1)) RETURNING ID");
        if (open)
            ins->Open();
        else
            ins->ExecSQL();
        const int id = ins->FieldByName("ID").AsInteger();
        // None of these moves may run the insert again, whether it was started by ExecSQL or by
        // Open.
        ins->Next();
        ins->First();
        ins->Last();
        ins->First();
        // T is not emptied between iterations: the ExecSQL run leaves 1 row, and the Open run adds
        // one more, giving 2.
        EXPECT_EQ(count(), open ? 2 : 1) << "the insert ran once";
        if (!open) {
            EXPECT_EQ(ins->FieldByName("ID").AsInteger(), id) << "First shows the returned row again";
        }
    }
}

// A query follows its connection to another attachment object (prepared again there).
TEST(qorIBXQueryTest, QueryFollowsTheConnectionToAnotherAttachment) {
    // The first database holds one row and the second holds two, so the count shows which
    // attachment the query runs on.
    Fixture f("CREATE TABLE T (ID INTEGER);INSERT INTO T VALUES (1)");
    ScratchDatabase other;
    other.ExecuteAll("CREATE TABLE T (ID INTEGER);INSERT INTO T VALUES (1);INSERT INTO T VALUES (2)");
    auto q = f.Query("SELECT COUNT(*) FROM T");
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
    q->Close();
    auto otherDb = NewAttachment(other.ConnectionString(), "UTF8");
    // The same query object, already closed, is opened again once the connection is attached to
    // the other database.
    f.Connection.SetDatabase(otherDb.get());
    f.Connection.SetConnected(true);
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 2);
    // Switching back to the first attachment must bring the count back to 1.
    f.Connection.SetDatabase(f.Database.get());
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
}
