// The table data comparer against the real server: the merge of two key-ordered tables, the
// statements and their literals, the counters and the summary, the script and blob files, the
// errors, and round trips (compare, execute, compare again) over every Firebird 3 column type.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"
#include "qorIBSQLExec.h"
#include "qorProcessMessages.h"
#include "qorTableDataComparer.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace qor;
using velmora::test::AttachedStatement;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using velmora::test::TestCredentials;
using velmora::test::UniqueScratchPath;

namespace {

using Lines = std::vector<std::string>;

// One database with its attachment object and the engine's connection over it.
struct Side {
    // Db is declared before Attachment, so it is already built when the initializer list reads its
    // connection string. The connection is pointed at the attachment only in the body, once the
    // attachment exists.
    Side() : Attachment(NewAttachment(Db.ConnectionString())) { Connection.SetDatabase(Attachment.get()); }
    // Runs each statement in its own transaction on one attachment.
    void Run(const Lines& aStatements) const {
        AttachedStatement s(Db.ConnectionString());
        for (const std::string& sql : aStatements) s.Exec(sql);
    }
    ScratchDatabase Db;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
};

// Every occurrence of the test password in a logged line becomes "<password>", so that the
// expectations can compare log texts. The empty check comes first because an empty password would
// otherwise match at every position.
std::string Masked(std::string aText) {
    const std::string& password = TestCredentials().password;
    for (std::size_t pos = aText.find(password); !password.empty() && pos != std::string::npos;
         pos = aText.find(password, pos))
        aText.replace(pos, password.size(), "<password>");
    return aText;
}

// A comparer over a master and a target database, an executor on the target, every line recorded.
class TableDataComparerTest : public ::testing::Test {
protected:
    // Each fixture gets its own scratch directory, made from a unique path with the extension
    // dropped. The script file and the blob file are written there. Both sides use the key ID
    // until a test changes it, and the comparer writes UTF-8.
    TableDataComparerTest() {
        Dir = std::filesystem::path(UniqueScratchPath("datacmp")).replace_extension("").string();
        std::filesystem::create_directories(Dir);
        Exec.SetQORConnection(&Target.Connection);
        // The executor and the comparer each log into their own lists, and every line is masked
        // first. Log and Errors are for the comparer; ExecLog and ExecErrors are for the executor.
        Exec.OnLogNextLine = [this](TObject*, const std::string& t) { ExecLog.push_back(Masked(t)); };
        Exec.OnErrorMessage = [this](TObject*, const std::string& t) { ExecErrors.push_back(Masked(t)); };
        Cmp.SetQORConnectionMaster(&Master.Connection);
        Cmp.SetQORConnectionTarget(&Target.Connection);
        Cmp.SetSQLExec(&Exec);
        Cmp.TableOptionsMaster().KeyFields = {"ID"};
        Cmp.TableOptionsTarget().KeyFields = {"ID"};
        Cmp.SetScriptFileName(Dir + "/Result.SQL");
        Cmp.Encode = encUTF8;
        Cmp.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(Masked(t)); };
        Cmp.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(Masked(t)); };
    }
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    ~TableDataComparerTest() override {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    // Creates the table on both sides and fills each side with its rows.
    void Table(const std::string& aDDL, const Lines& aMasterRows, const Lines& aTargetRows) {
        // Both sides get the same DDL first and then their own rows, so the two tables always have
        // the same shape. An empty row list leaves that side's table empty.
        Lines master{aDDL}, target{aDDL};
        master.insert(master.end(), aMasterRows.begin(), aMasterRows.end());
        target.insert(target.end(), aTargetRows.begin(), aTargetRows.end());
        Master.Run(master);
        Target.Run(target);
    }

    bool Compare(const std::string& aTable) {
        // The comparer's lines are cleared so that each expectation sees only the latest run. The
        // same table name is set on both sides.
        Log.clear();
        Errors.clear();
        Cmp.SetTableNameMaster(aTable);
        Cmp.SetTableNameTarget(aTable);
        return Cmp.CompareData();
    }

    // The texts of the executor's data statements, lines joined by CR LF.
    Lines Dml() const {
        // Only INSERT, UPDATE and DELETE are kept, so header statements such as SET NAMES and
        // CONNECT drop out. A statement's lines are joined with CR LF, which is the form the
        // expected strings are written in.
        Lines result;
        for (int i = 0; i < Exec.StatementsCount(); ++i) {
            const TStatement& st = *Exec.Statement(i);
            if (st.Typ != stInsert && st.Typ != stUpdate && st.Typ != stDelete) continue;
            std::string text;
            for (const std::string& line : st.Text) text += (text.empty() ? "" : "\r\n") + line;
            result.push_back(text);
        }
        return result;
    }

    std::string ReadFile(const std::string& aName) const {
        // Binary mode keeps the BOM, the CR LF pairs and the blob bytes exactly. A file that does
        // not exist reads as an empty string.
        std::ifstream in(aName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs the executor's list against the target; the run must succeed.
    void Execute() {
        // EXPECT is used rather than ASSERT, so a failed run is reported but a loop over cases
        // still goes on. Only the first executor error is printed.
        ExecErrors.clear();
        EXPECT_TRUE(Exec.ExecuteScript());
        EXPECT_TRUE(ExecErrors.empty()) << (ExecErrors.empty() ? "" : ExecErrors.front());
    }

    // Master and Target are declared before Exec and Cmp, so they are destroyed after them; the
    // executor and the comparer hold pointers to these connections.
    Side Master, Target;
    TIBSQLExec Exec;
    TTableDataComparer Cmp;
    std::string Dir;
    Lines Log, Errors, ExecLog, ExecErrors;
};

// ---------------------------------------------------------------------------------------------

TEST_F(TableDataComparerTest, EdgeCases) {
    // A worked case, MERGE124, with master keys 1, 2, 4 and target keys 2, 3, 4. Key 1 is only in
    // master and becomes an insert. Key 2 is equal. Key 3 is only in target and becomes a delete.
    // Key 4 differs in NAME and becomes an update. The statements come in key order (1, 3, 4), and
    // each counter is 1.
    struct Case {
        const char* what;
        std::string table;
        std::string ddl;
        Lines keys;
        Lines master, target;
        Lines expected;  // data statements in order
        int inserted, updated, deleted, equal;
        // By default every operation is allowed; the insert-only case narrows the set to
        // dcopInsert.
        TDataCompareOperations allowed{dcopInsert, dcopUpdate, dcopDelete};
    } cases[] = {
        {"1-2-4 against 2-3-4, row 4 differs",
         "MERGE124",
         "CREATE TABLE MERGE124 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
         {"ID"},
         {"INSERT INTO MERGE124 VALUES (1, 'one')", "INSERT INTO MERGE124 VALUES (2, 'two')",
          "INSERT INTO MERGE124 VALUES (4, 'four')"},
         {"INSERT INTO MERGE124 VALUES (2, 'two')", "INSERT INTO MERGE124 VALUES (3, 'three')",
          "INSERT INTO MERGE124 VALUES (4, 'FOUR')"},
         {"INSERT INTO MERGE124 (ID, NAME)\r\nVALUES(1, 'one')", "DELETE FROM MERGE124 WHERE ID = 3",
          "UPDATE MERGE124 SET \r\nNAME='four'\r\nWHERE ID = 4"},
         1, 1, 1, 1},
        {"insert only: target-only rows stay, differing rows are not updated",
         "INSONLY",
         "CREATE TABLE INSONLY (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
         {"ID"},
         {"INSERT INTO INSONLY VALUES (1, 'one')", "INSERT INTO INSONLY VALUES (2, 'two')",
          "INSERT INTO INSONLY VALUES (4, 'four')"},
         {"INSERT INTO INSONLY VALUES (2, 'two')", "INSERT INTO INSONLY VALUES (3, 'three')",
          "INSERT INTO INSONLY VALUES (4, 'FOUR')"},
         {"INSERT INTO INSONLY (ID, NAME)\r\nVALUES(1, 'one')"},
         1, 0, 0, 1,
         {dcopInsert}},
        {"identical tables",
         "SAME",
         "CREATE TABLE SAME (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
         {"ID"},
         {"INSERT INTO SAME VALUES (1, 'a')", "INSERT INTO SAME VALUES (2, 'b')", "INSERT INTO SAME VALUES (3, 'c')"},
         {"INSERT INTO SAME VALUES (1, 'a')", "INSERT INTO SAME VALUES (2, 'b')", "INSERT INTO SAME VALUES (3, 'c')"},
         {},
         0, 0, 0, 3},
        {"a null master column sets Null; a null key pairs with the null key and says is Null",
         "NULLS",
         "CREATE TABLE NULLS (ID INTEGER, K2 VARCHAR(5), NAME VARCHAR(20))",
         {"ID", "K2"},
         {"INSERT INTO NULLS VALUES (NULL, NULL, 'x')", "INSERT INTO NULLS VALUES (1, NULL, NULL)",
          "INSERT INTO NULLS VALUES (1, 'a', 'y')"},
         {"INSERT INTO NULLS VALUES (NULL, NULL, 'X')", "INSERT INTO NULLS VALUES (1, NULL, 'z')",
          "INSERT INTO NULLS VALUES (1, 'a', 'y')", "INSERT INTO NULLS VALUES (NULL, 'b', 'q')"},
         {"UPDATE NULLS SET \r\nNAME='x'\r\nWHERE ID is Null and K2 is Null",
          "DELETE FROM NULLS WHERE ID is Null and K2 = 'b'",
          "UPDATE NULLS SET \r\nNAME=Null\r\nWHERE ID = 1 and K2 is Null"},
         0, 2, 1, 1},
        {"O'Brien, booleans, exact numerics and floats as literals",
         "LITERALS",
         "CREATE TABLE LITERALS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), OK BOOLEAN, "
         "AMOUNT NUMERIC(18,4), F DOUBLE PRECISION)",
         {"ID"},
         {"INSERT INTO LITERALS VALUES (1, 'O''Brien', TRUE, 12345678901234.5678, 3000000000)",
          "INSERT INTO LITERALS VALUES (2, 'x', FALSE, -0.0001, -5)",
          "INSERT INTO LITERALS VALUES (3, 'y', NULL, 0, 0.1)"},
         {"INSERT INTO LITERALS VALUES (2, 'x', FALSE, 0, -5)"},
         {"INSERT INTO LITERALS (ID, NAME, OK, AMOUNT, F)\r\nVALUES(1, 'O''Brien', TRUE, 12345678901234.5678, 3E9)",
          "UPDATE LITERALS SET \r\nAMOUNT=-0.0001\r\nWHERE ID = 2",
          "INSERT INTO LITERALS (ID, NAME, OK, AMOUNT, F)\r\nVALUES(3, 'y', Null, 0.0000, 1E-1)"},
         2, 1, 0, 0},
        {"dates, times and time stamps keep their fraction of a second",
         "STAMPS",
         "CREATE TABLE STAMPS (ID INTEGER NOT NULL PRIMARY KEY, D DATE, TS TIMESTAMP, T TIME)",
         {"ID"},
         {"INSERT INTO STAMPS VALUES (1, '2023-09-28', '2023-09-28 14:25:01.5', '14:25:01.5')",
          "INSERT INTO STAMPS VALUES (2, '2023-09-28', '2023-09-28 14:25:01', '14:25:01')"},
         {"INSERT INTO STAMPS VALUES (2, '2023-09-28', '2023-09-28 14:25:01.0001', '14:25:01')"},
         {"INSERT INTO STAMPS (ID, D, TS, T)\r\nVALUES(1, '28.09.2023', '28.09.2023 14:25:01.5000', '14:25:01.5000')",
          "UPDATE STAMPS SET \r\nTS='28.09.2023 14:25:01'\r\nWHERE ID = 2"},
         1, 1, 0, 0},
        {"a mixed-case quoted table name with an apostrophe",
         "Mixed'Case",
         "CREATE TABLE \"Mixed'Case\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"Name\" VARCHAR(20))",
         {"Id"},
         {"INSERT INTO \"Mixed'Case\" VALUES (1, 'a')"},
         {},
         {"INSERT INTO \"Mixed'Case\" (\"Id\", \"Name\")\r\nVALUES(1, 'a')"},
         1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table(c.ddl, c.master, c.target);
        // The chained assignment gives both sides the same key list, which the NULLS case widens
        // to two columns.
        Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = c.keys;
        Cmp.AllowedOperations = c.allowed;
        ASSERT_TRUE(Compare(c.table));
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
        EXPECT_EQ(Dml(), c.expected);
        EXPECT_EQ(Cmp.RecInserted(), c.inserted);
        EXPECT_EQ(Cmp.RecUpdated(), c.updated);
        EXPECT_EQ(Cmp.RecDeleted(), c.deleted);
        EXPECT_EQ(Cmp.RecEqual(), c.equal);
        const int all = c.inserted + c.updated + c.deleted + c.equal;
        // The summary line is found by its prefix because the log holds other lines before it. For
        // MERGE124 it reads "Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4."
        const auto summary = std::find_if(Log.begin(), Log.end(), [](const std::string& l) { return l.starts_with("Equal: "); });
        ASSERT_NE(summary, Log.end());
        EXPECT_EQ(*summary, "Equal: " + std::to_string(c.equal) + ", Inserted: " + std::to_string(c.inserted) +
                                  ", Updated: " + std::to_string(c.updated) + ", Deleted: " + std::to_string(c.deleted) +
                                  ", All: " + std::to_string(all) + ".");
        // Executing the statements makes the tables equal (as far as the operations allowed).
        Execute();
        // The second comparison allows every operation. In the insert-only case, row 3 and the
        // differing row 4 are still left, so emptiness is checked only when updates were allowed.
        Cmp.AllowedOperations = {dcopInsert, dcopUpdate, dcopDelete};
        ASSERT_TRUE(Compare(c.table));
        if (c.allowed.Contains(dcopUpdate)) {
            // Calling front() here is only reached on failure, because gtest evaluates the
            // streamed message only when the expectation fails, and then the list is not empty.
            EXPECT_TRUE(Dml().empty()) << Dml().front();
        }
    }
}

TEST_F(TableDataComparerTest, BlobValuesGoToTheSideFileAndAreReadBack) {
    // Row 3 is equal on both sides. Rows 1 and 2 are master-only, so their blob values must be
    // written out.
    Table("CREATE TABLE BLOBS (ID INTEGER NOT NULL PRIMARY KEY, B BLOB SUB_TYPE BINARY, T BLOB SUB_TYPE TEXT)",
          {"INSERT INTO BLOBS VALUES (1, x'00010203040506070809', NULL)", "INSERT INTO BLOBS VALUES (2, 'abc', 'Ж')",
           "INSERT INTO BLOBS VALUES (3, NULL, 'same')"},
          {"INSERT INTO BLOBS VALUES (3, NULL, 'same')"});
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(Errors.empty());
    // The parameter names match the layout that is checked next in Result.LOB. The first value has
    // 10 bytes at offset 0. 'abc' has 3 bytes at offset 10, which is hex 0A. 'Ж' takes 2 bytes in
    // UTF-8 at offset 13, which is hex 0D. A null blob stays a plain Null.
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO BLOBS (ID, B, T)\r\nVALUES(1, :h00000000_0000000A, Null)",
                            "INSERT INTO BLOBS (ID, B, T)\r\nVALUES(2, :h0000000A_00000003, :h0000000D_00000002)"}));
    // Values are appended in statement order, with no separators between them.
    EXPECT_EQ(ReadFile(Dir + "/Result.LOB"), std::string("\0\1\2\3\4\5\6\7\x08\x09", 10) + "abc" + "Ж");
    const std::string script = ReadFile(Dir + "/Result.SQL");
    // The script refers to the blob file by its bare name, not by the directory path.
    EXPECT_NE(script.find("SET BLOBFILE 'Result.LOB';\r\n"), std::string::npos);
    Execute();
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(Dml().empty());
    EXPECT_EQ(Cmp.RecEqual(), 3);

    // Without differences the blob file still exists, so that executing the header finds it.
    std::filesystem::remove(Dir + "/Result.LOB");
    // This run has no differences, yet the comparer still creates the blob file that was just
    // removed, and executing the header then succeeds.
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(std::filesystem::exists(Dir + "/Result.LOB"));
    Execute();

    // Without a blob file name the values become Null, reported once.
    Target.Run({"DELETE FROM BLOBS"});
    Cmp.BlobFileName.clear();
    ASSERT_TRUE(Compare("BLOBS"));
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], "Error: BlobFileName is not specified. Cann't save BLOBs.");
    // Row 2 is checked because both of its blob columns had values, and now both are written as
    // Null.
    EXPECT_EQ(Dml()[1], "INSERT INTO BLOBS (ID, B, T)\r\nVALUES(2, Null, Null)");
}

TEST_F(TableDataComparerTest, ScriptFileHeaderAndEncoding) {
    Table("CREATE TABLE CYR (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))", {"INSERT INTO CYR VALUES (1, 'Ёжик')"},
          {});
    ASSERT_TRUE(Compare("CYR"));
    const std::string db = Target.Db.ConnectionString();
    const std::string user = TestCredentials().user;
    // The expected layout is the UTF-8 BOM, SET NAMES, SET SQL DIALECT 3, then CONNECT with the
    // user name but no password, and then each statement ending with ';' and CR LF.
    EXPECT_EQ(ReadFile(Dir + "/Result.SQL"), "\xEF\xBB\xBFSET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCONNECT '" + db +
                                                 "' USER '" + user + "';\r\nINSERT INTO CYR (ID, NAME)\r\nVALUES(1, 'Ёжик');\r\n");
    // The executor's CONNECT statement attaches with the password; its rendering hides it.
    ASSERT_GE(Exec.StatementsCount(), 3);
    // The statement at index 2 is the CONNECT, after SET NAMES and SET SQL DIALECT. Its own text
    // carries PASSWORD so that the executor can attach, while GetScript with false renders it
    // without the password.
    EXPECT_EQ(Exec.Statement(2)->Typ, stConnect);
    EXPECT_NE(Exec.Statement(2)->TextStr().find("PASSWORD"), std::string::npos);
    Lines rendered;
    Exec.GetScript(rendered, false);
    for (const std::string& line : rendered) EXPECT_EQ(line.find(TestCredentials().password), std::string::npos);

    Cmp.Encode = encDefault;  // the system's 8-bit code page, CP1251
    ASSERT_TRUE(Compare("CYR"));
    EXPECT_NE(ReadFile(Dir + "/Result.SQL").find("VALUES(1, '\xA8\xE6\xE8\xEA');"), std::string::npos);

    // Each run recreates the script: after a run without differences only the header remains.
    Execute();
    ASSERT_TRUE(Compare("CYR"));
    EXPECT_EQ(ReadFile(Dir + "/Result.SQL").find("INSERT"), std::string::npos);
}

TEST_F(TableDataComparerTest, TextKeysFollowTheMergeOrderWhateverTheCollation) {
    // UNICODE orders a < B < b; WIN1251 orders its own bytes (Ђ < ё < Б < я), unlike UTF-8.
    Table("CREATE TABLE TK (K VARCHAR(10) CHARACTER SET UTF8 NOT NULL COLLATE UNICODE, "
          "W VARCHAR(10) CHARACTER SET WIN1251 NOT NULL, V INTEGER, PRIMARY KEY (K, W))",
          {"INSERT INTO TK VALUES ('a', 'ё', 1)", "INSERT INTO TK VALUES ('B', 'я', 2)",
           "INSERT INTO TK VALUES ('b', 'Б', 3)", "INSERT INTO TK VALUES ('C', 'Ђ', 4)",
           "INSERT INTO TK VALUES ('ё', 'a', 5)", "INSERT INTO TK VALUES ('Я', 'ё', 6)",
           "INSERT INTO TK VALUES ('b', 'ё', 7)"},
          {"INSERT INTO TK VALUES ('a', 'ё', 1)", "INSERT INTO TK VALUES ('B', 'я', 20)",
           "INSERT INTO TK VALUES ('b', 'Б', 3)", "INSERT INTO TK VALUES ('c', 'Ђ', 4)",
           "INSERT INTO TK VALUES ('ё', 'a', 50)", "INSERT INTO TK VALUES ('Я', 'Ђ', 6)",
           "INSERT INTO TK VALUES ('b', 'я', 7)"});
    Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = {"K", "W"};
    // Both parts of the key vary, so neither column alone decides the order. The expected counts
    // are as follows. Equal: ('a','ё') and ('b','Б'). Updated: ('B','я') and ('ё','a'). Inserted:
    // ('C','Ђ'), ('Я','ё') and ('b','ё'). Deleted: ('c','Ђ'), ('Я','Ђ') and ('b','я').
    ASSERT_TRUE(Compare("TK"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Cmp.RecEqual(), 2);
    EXPECT_EQ(Cmp.RecUpdated(), 2);
    EXPECT_EQ(Cmp.RecInserted(), 3);
    EXPECT_EQ(Cmp.RecDeleted(), 3);
    const Lines statements = Dml();
    // A multiset is used because the order of the statements follows the comparer's merge order,
    // which this test does not fix; each statement must appear exactly once.
    const std::multiset<std::string> dml(statements.begin(), statements.end());
    for (const std::string s : {"UPDATE TK SET \r\nV=2\r\nWHERE K = 'B' and W = 'я'",
                                "UPDATE TK SET \r\nV=5\r\nWHERE K = 'ё' and W = 'a'",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('C', 'Ђ', 4)",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('Я', 'ё', 6)",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('b', 'ё', 7)",
                                "DELETE FROM TK WHERE K = 'c' and W = 'Ђ'", "DELETE FROM TK WHERE K = 'Я' and W = 'Ђ'",
                                "DELETE FROM TK WHERE K = 'b' and W = 'я'"})
        EXPECT_EQ(dml.count(s), 1u) << s;
    Execute();
    ASSERT_TRUE(Compare("TK"));
    EXPECT_TRUE(Dml().empty());
    // After execution all seven master rows are present in the target and the target-only rows are
    // gone.
    EXPECT_EQ(Cmp.RecEqual(), 7);
}

TEST_F(TableDataComparerTest, ColumnsReadFromTheCataloguePairByName) {
    Master.Run({"CREATE TABLE POS (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(5), B INTEGER, ONLY_M INTEGER)",
                "INSERT INTO POS VALUES (1, 'a', 10, 7)"});
    Target.Run({"CREATE TABLE POS (ID INTEGER NOT NULL PRIMARY KEY, B INTEGER, A VARCHAR(5), ONLY_T INTEGER)"});
    // Columns are paired by name even though A and B sit at different positions. ONLY_M and ONLY_T
    // each exist on one side only, so they stay out of the statement and give the two warnings.
    ASSERT_TRUE(Compare("POS"));
    EXPECT_EQ(Dml(), Lines{"INSERT INTO POS (ID, A, B)\r\nVALUES(1, 'a', 10)"});
    EXPECT_EQ(Cmp.MsgManager().WrnCount(), 2);
    Execute();
    ASSERT_TRUE(Compare("POS"));
    EXPECT_EQ(Cmp.RecEqual(), 1);
}

TEST_F(TableDataComparerTest, ValuesOfRelatedTypesCompareByValue) {
    Master.Run({"CREATE TABLE REL (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,2), C CHAR(5), T TIMESTAMP)",
                "INSERT INTO REL VALUES (1, -1.5, 'ab', '2023-09-28 00:00:00')",
                "INSERT INTO REL VALUES (2, 92233720368547758.07, 'ab', '2023-09-28 00:00:00.0001')"});
    Target.Run({"CREATE TABLE REL (ID BIGINT NOT NULL PRIMARY KEY, N NUMERIC(18,4), C VARCHAR(8), T DATE)",
                "INSERT INTO REL VALUES (1, -1.5000, 'ab', '2023-09-28')",
                "INSERT INTO REL VALUES (2, 92233720368547.7580, 'ab ', '2023-09-28')"});
    // Row 1 is equal across related types: INTEGER against BIGINT, scale 2 against scale 4, CHAR
    // against VARCHAR, and a midnight TIMESTAMP against a DATE. In row 2, N, C and T all differ.
    // The update writes the master's values as the master renders them: scale 2, CHAR padded to
    // five characters, and the fraction kept.
    ASSERT_TRUE(Compare("REL"));
    EXPECT_EQ(Cmp.RecEqual(), 1);
    EXPECT_EQ(Dml(), Lines{"UPDATE REL SET \r\nN=92233720368547758.07,\r\nC='ab   ',\r\nT='28.09.2023 00:00:00.0001'\r\nWHERE ID = 2"});
}

TEST_F(TableDataComparerTest, ErrorsAndConfiguration) {
    Table("CREATE TABLE HERE (ID INTEGER NOT NULL PRIMARY KEY)", {}, {});

    // A missing table: reported, nothing produced, the run still counts as done.
    Cmp.SetTableNameMaster("HERE");
    Cmp.SetTableNameTarget("NOPE");
    EXPECT_TRUE(Cmp.CompareData());
    EXPECT_EQ(Errors, Lines{"Error: Table: NOPE not exists.\r\nDatabase: " + Target.Db.ConnectionString()});
    EXPECT_EQ(Exec.StatementsCount(), 0);
    EXPECT_EQ(Cmp.Errors(), 1);
    EXPECT_EQ(Log.back(), "Errors: 1");

    // A lower-case plain name finds its table.
    ASSERT_TRUE(Compare("here"));
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Cmp.TableNameMaster(), "here");

    // The target lists one data field while the master lists none. This mismatch makes CompareData
    // return false, and clearing the list afterwards restores the default for the next check.
    Cmp.TableOptionsTarget().DataFields = {"ID"};
    EXPECT_FALSE(Compare("HERE"));
    EXPECT_EQ(Errors, Lines{"Error: The number of data fields in Master and Target do not match.\r\nPlease correct: "
                            "TableOptionsMaster.DataFields, TableOptionsTarget.DataFields properties."});
    Cmp.TableOptionsTarget().DataFields.clear();

    // Without a master connection the run fails before anything is read, and the message manager
    // counts exactly one error.
    Cmp.SetQORConnectionMaster(nullptr);
    EXPECT_FALSE(Compare("HERE"));
    EXPECT_EQ(Errors, Lines{"Error: TTableDataComparer: Master connection not assigned..."});
    EXPECT_EQ(Cmp.MsgManager().ErrCount(), 1);
}

TEST_F(TableDataComparerTest, AttachesAndDetachesWhatItAttached) {
    Table("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY)", {"INSERT INTO T1 VALUES (1)"}, {});
    // The comparer attaches to a database it finds detached, and detaches from it again
    // afterwards. The log shows the target is attached first, and the master select is ordered by
    // the key.
    ASSERT_FALSE(Master.Connection.Connected());
    ASSERT_TRUE(Compare("T1"));
    EXPECT_FALSE(Master.Connection.Connected());
    EXPECT_FALSE(Target.Connection.Connected());
    EXPECT_EQ(Log.front(), "Connecting to target-database...: " + Target.Db.ConnectionString());
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Disconnecting from master database: Ok."), Log.end());
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Select-SQL for master table:\r\nselect ID\r\nfrom T1\r\n Order by ID"),
              Log.end());
    // A connection that was already open before the run is left open after it.
    Target.Connection.SetConnected(true);
    ASSERT_TRUE(Compare("T1"));
    EXPECT_TRUE(Target.Connection.Connected());
}

TEST_F(TableDataComparerTest, ScriptOnlyWithoutTarget) {
    // The rows are inserted out of key order on purpose. The statements still come out as 1 then
    // 2, because the master select orders by the key.
    Master.Run({"CREATE TABLE ONLYM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(5))", "INSERT INTO ONLYM VALUES (2, 'b')",
                "INSERT INTO ONLYM VALUES (1, 'a')"});
    // With no target connection and no target name, every master row becomes an insert. The
    // script's CONNECT then uses the master's connection string.
    Cmp.SetQORConnectionTarget(nullptr);
    Cmp.SetTableNameMaster("ONLYM");
    Cmp.SetTableNameTarget("");
    ASSERT_TRUE(Cmp.CompareData());
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO ONLYM (ID, NAME)\r\nVALUES(1, 'a')", "INSERT INTO ONLYM (ID, NAME)\r\nVALUES(2, 'b')"}));
    EXPECT_NE(ReadFile(Dir + "/Result.SQL").find("CONNECT '" + Master.Db.ConnectionString() + "'"), std::string::npos);
    EXPECT_EQ(Cmp.TableNameTarget(), "") << "the run borrows the master's name without keeping it";
    // The second run works as well because the target name was left empty.
    ASSERT_TRUE(Cmp.CompareData());
}

TEST_F(TableDataComparerTest, EventsSupplyListsRefuseStatementsAndReplaceValues) {
    Table("CREATE TABLE EV (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), SKIP_ME INTEGER)",
          {"INSERT INTO EV VALUES (1, 'a', 1)", "INSERT INTO EV VALUES (2, 'b', 2)"},
          {"INSERT INTO EV VALUES (2, 'B', 3)", "INSERT INTO EV VALUES (3, 'c', 3)"});
    // The option lists are cleared so that the keys come only from OnGetKeyFields.
    // OnGetExcludeFields drops SKIP_ME from every statement.
    Cmp.TableOptionsMaster().KeyFields.clear();
    Cmp.TableOptionsTarget().KeyFields.clear();
    Cmp.OnGetKeyFields = [](TObject*, Lines& m, Lines& t) { m = t = {"ID"}; };
    Cmp.OnGetExcludeFields = [](TObject*, Lines& m, Lines& t) { m = t = {"SKIP_ME"}; };
    // The handler receives the literal already rendered, here 'a' with its quotes, and can replace
    // it with any expression text.
    Cmp.OnGetDataValue = [](TObject*, TQORField& f, std::string& value) {
        if (f.FieldName() == "NAME") value = "UPPER(" + value + ")";
    };
    Lines offered;
    // Every statement is offered to this handler before it is added, and clearing accept drops it.
    // In this run the refused DELETE for row 3 is the last statement offered.
    Cmp.OnAddResultSQL = [&offered](TObject*, bool& accept, const std::string& text, TStatType typ, const std::string&,
                                    TDbObject, TDbOperation) {
        offered.push_back(text);
        accept = typ != stDelete;
    };
    std::vector<std::pair<int, int>> masterProgress;
    Cmp.OnProgressUpdateMaster = [&masterProgress](TObject*, int v, int m) { masterProgress.emplace_back(v, m); };
    ASSERT_TRUE(Compare("EV"));
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO EV (ID, NAME)\r\nVALUES(1, UPPER('a'))",
                            "UPDATE EV SET \r\nNAME=UPPER('b')\r\nWHERE ID = 2"}));
    EXPECT_EQ(offered.back(), "DELETE FROM EV WHERE ID = 3");
    EXPECT_EQ(Cmp.RecDeleted(), 0) << "a refused statement is not counted";
    // The last progress report is (2, 2), which is the count of master rows read out of the total.
    EXPECT_EQ(masterProgress.back(), std::make_pair(2, 2));

    // A comparison handler replaces the built-in one: here every pair of values is equal.
    Cmp.OnCompareFields = [](TObject*, TQORField&, TQORField&) { return 0; };
    ASSERT_TRUE(Compare("EV"));
    EXPECT_TRUE(Dml().empty());
    EXPECT_EQ(Cmp.RecEqual(), 2);
}

TEST_F(TableDataComparerTest, HostTurnAndStopRequest) {
    Master.Run({"CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY)"});
    // The 2500 rows are inserted in one EXECUTE BLOCK rather than as 2500 separate statements.
    Master.Db.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2500) DO BEGIN "
                      "INSERT INTO MANY VALUES (:I); I = I + 1; END END");
    Target.Run({"CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY)"});
    int turns = 0;
    // This handler is global. It counts host turns and raises the stop request on the second turn.
    // Both the handler and the stop flag are reset afterwards so that later tests are not
    // affected.
    qorSetProcessMessagesHandler([&turns] {
        if (++turns == 2) qorSetStopRequest(true);
    });
    // A stopped comparison still returns true. It reports the stop as a single warning and keeps
    // the rows it had already processed.
    ASSERT_TRUE(Compare("MANY"));
    qorSetProcessMessagesHandler({});
    qorSetStopRequest(false);
    EXPECT_EQ(Cmp.RecInserted(), 1999);
    EXPECT_EQ(Cmp.MsgManager().WrnCount(), 1);
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Warning: The comparison was stopped."), Log.end());
}

// ---------------------------------------------------------------------------------------------
// round trips over every Firebird 3 column type

const char* kAllTypes =
    "CREATE TABLE %s (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, II INTEGER, BI BIGINT, NU NUMERIC(18,4), "
    "DE DECIMAL(9,2), FL FLOAT, DP DOUBLE PRECISION, DA DATE, TI TIME, TS TIMESTAMP, CH CHAR(10), "
    "VU VARCHAR(40) CHARACTER SET UTF8, VW VARCHAR(40) CHARACTER SET WIN1251, BO BOOLEAN, "
    "BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY)";

// Only the first "%s" is replaced. A pattern without one makes find return npos, and replace then
// throws.
std::string Named(const char* aPattern, const std::string& aTable) {
    std::string s = aPattern;
    s.replace(s.find("%s"), 2, aTable);
    return s;
}

void FillAllTypes(Side& aMaster, Side& aTarget, const std::string& aTable) {
    // The target row 1 is a copy of master row 1, so it is the equal row. Rows 2 and 3 differ,
    // including row 3 where the master has all Nulls. Master rows 4 and 5 are inserts, and target
    // row 7 is the delete.
    const std::string ins = "INSERT INTO " + aTable + " VALUES ";
    aMaster.Run({Named(kAllTypes, aTable),
                 ins + "(1, -32768, 2147483647, -9223372036854775808, 99999999999999.9999, 1234567.89, 0.1, 1e300, "
                       "'0001-01-01', '23:59:59.9999', '2023-09-28 14:25:01.5', 'ab', 'O''Brien ё€😀', 'Ёжик', TRUE, "
                       "'line1' || ascii_char(13) || ascii_char(10) || 'it''s Ж', x'00FF00')",
                 ins + "(2, 32767, -2147483648, 9223372036854775807, -0.0001, -0.01, 3.4e38, 3000000000.5, "
                       "'9999-12-31', '00:00:00.0001', '1900-01-01 00:00:00.0001', 'x         ', '', 'я', FALSE, '', x'')",
                 ins + "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                 ins + "(4, 0, 0, 0, 0, 0, -1.5e-7, 0.30000000000000004, '2024-02-29', '12:00:00', "
                       "'2024-02-29 23:59:59.9999', '  lead', ' trail  ', ' ', NULL, 'Ω', x'41')",
                 ins + "(5, 1, 1, 1, 1, 1, 1, 1, '2000-01-01', '01:01:01', '2000-01-01 01:01:01', 'z', 'z', 'z', TRUE, "
                       "'z', x'7A')"});
    // Doubles whose shortest text the server would read one unit off, or not at all.
    AttachedStatement s(aMaster.Db.ConnectionString());
    // These doubles are set through a bound parameter rather than a literal, so the stored value
    // is exactly the given double.
    s.Exec("UPDATE " + aTable + " SET DP = ? WHERE ID = 5", [](TQORParams& p) { p[0].SetAsDouble(242858.93066754262); });
    s.Exec("UPDATE " + aTable + " SET DP = ? WHERE ID = 2", [](TQORParams& p) { p[0].SetAsDouble(2.2250738585072014e-308); });
    aTarget.Run({Named(kAllTypes, aTable),
                 ins + "(1, -32768, 2147483647, -9223372036854775808, 99999999999999.9999, 1234567.89, 0.1, 1e300, "
                       "'0001-01-01', '23:59:59.9999', '2023-09-28 14:25:01.5', 'ab', 'O''Brien ё€😀', 'Ёжик', TRUE, "
                       "'line1' || ascii_char(13) || ascii_char(10) || 'it''s Ж', x'00FF00')",
                 ins + "(2, 1, 1, 1, 1, 1, 1, 1, '2000-01-01', '00:00:00', '1900-01-01 00:00:00', 'x', 'y', 'y', TRUE, "
                       "'x', x'01')",
                 ins + "(3, 1, 1, 1, 1, 1, 1, 1, '2000-01-01', '01:01:01', '2000-01-01 01:01:01', 'z', 'z', 'z', TRUE, "
                       "'z', x'7A')",
                 ins + "(7, 1, 1, 1, 1, 1, 1, 1, '2000-01-01', '01:01:01', '2000-01-01 01:01:01', 'z', 'z', 'z', TRUE, "
                       "'z', x'7A')"});
}

// The expected counts follow the fill above: 1 equal, 2 updated, 2 inserted and 1 deleted. After
// execution, all five master rows compare as equal.
TEST_F(TableDataComparerTest, RoundTripThroughTheExecutorOverEveryColumnType) {
    FillAllTypes(Master, Target, "ALLTYPES");
    ASSERT_TRUE(Compare("ALLTYPES"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Cmp.RecEqual(), 1);
    EXPECT_EQ(Cmp.RecUpdated(), 2);
    EXPECT_EQ(Cmp.RecInserted(), 2);
    EXPECT_EQ(Cmp.RecDeleted(), 1);
    Execute();
    ASSERT_TRUE(Compare("ALLTYPES"));
    EXPECT_TRUE(Dml().empty()) << Dml().front();
    EXPECT_EQ(Cmp.RecEqual(), 5);
}

TEST_F(TableDataComparerTest, RoundTripWithImmediateUpdates) {
    FillAllTypes(Master, Target, "ALLTYPES2");
    // Switching to immediate updates also turns off script generation. So the changes go straight
    // to the target, and the executor receives no statements.
    Cmp.SetUpdateImmediately(true);
    EXPECT_FALSE(Cmp.ScriptOptions.GenerateScript);
    int beforeOpen = 0;
    // BeforeOpen runs with parameters already bound. It is called five times, once for each of the
    // two updates, two inserts and one delete that the round trip above expects.
    Cmp.BeforeOpen = [&beforeOpen](TObject*, TQORQuery& q) {
        ++beforeOpen;
        EXPECT_GT(q.Params().Count(), 0);
    };
    ASSERT_TRUE(Compare("ALLTYPES2"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Exec.StatementsCount(), 0);
    EXPECT_EQ(beforeOpen, 5);
    // A normal comparison then confirms that the immediate changes made the two tables equal.
    Cmp.SetUpdateImmediately(false);
    ASSERT_TRUE(Compare("ALLTYPES2"));
    EXPECT_TRUE(Dml().empty()) << Dml().front();
    EXPECT_EQ(Cmp.RecEqual(), 5);
}

}  // namespace
