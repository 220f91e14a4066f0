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
#include <functional>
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
    // The member initialisers run in declaration order (Db, then Attachment, then Connection), so
    // the scratch database exists and has a connection string before NewAttachment opens an
    // attachment to it with the same character set.
    explicit Side(const std::string& aCharSet = "UTF8")
        : Db(aCharSet), Attachment(NewAttachment(Db.ConnectionString(), aCharSet)) {
        // Connection keeps a plain pointer to the attachment that Side owns. Members are destroyed
        // in reverse order, so Connection goes before the attachment it points to.
        Connection.SetDatabase(Attachment.get());
    }
    // Runs each statement in its own transaction on one attachment.
    void Run(const Lines& aStatements, const std::string& aCharSet = "UTF8") const {
        // Opens a fresh attachment of its own, separate from Attachment, for setup and changes,
        // and drops it when the call returns. The aCharSet argument decides how the statements'
        // literals reach the server.
        AttachedStatement s(Db.ConnectionString(), aCharSet);
        // Statements run in list order, so a CREATE TABLE must come before the rows that fill it.
        for (const std::string& sql : aStatements) s.Exec(sql);
    }
    // Declared first on purpose: the initialisers of the two members below read its connection
    // string.
    ScratchDatabase Db;
    // Owned here and lent to Connection as a raw pointer.
    std::unique_ptr<TIBDatabase> Attachment;
    // The engine-level connection that the comparer and executor use. Tests check and set its
    // Connected state directly.
    TQORConnectionIBX Connection;
};

// Returns the text with every occurrence of the test password replaced by "<password>", so
// recorded lines can be compared and printed. For example, "... PASSWORD 'pw'" becomes "...
// PASSWORD '<password>'".
std::string Masked(std::string aText) {
    // With an empty password the loop condition stops at once; otherwise find("") would match at
    // every position.
    const std::string& password = TestCredentials().password;
    for (std::size_t pos = aText.find(password); !password.empty() && pos != std::string::npos;
         pos = aText.find(password, pos))
        aText.replace(pos, password.size(), "<password>");
    // aText is taken by value, so the caller's string is untouched.
    return aText;
}

// A comparer over a master and a target database, an executor on the target, every line recorded.
class TableDataComparerTest : public ::testing::Test {
protected:
    // Wiring order: the executor gets the target connection, the comparer gets both connections
    // and the executor, and then every log and error line from both is recorded.
    TableDataComparerTest() {
        // Dropping the extension from a unique scratch path gives a directory name of its own for
        // each test, which holds Result.SQL and the blob file Result.LOB.
        Dir = std::filesystem::path(UniqueScratchPath("datacmp")).replace_extension("").string();
        // Created before any comparison, because the script file and the blob file are written
        // into it.
        std::filesystem::create_directories(Dir);
        // Statements are executed on the target, so Execute() changes the target database and a
        // second Compare can check that nothing is left.
        Exec.SetQORConnection(&Target.Connection);
        // Executor lines go to their own lists, so Log and Errors hold only the comparer's output.
        Exec.OnLogNextLine = [this](TObject*, const std::string& t) { ExecLog.push_back(Masked(t)); };
        Exec.OnErrorMessage = [this](TObject*, const std::string& t) { ExecErrors.push_back(Masked(t)); };
        Cmp.SetQORConnectionMaster(&Master.Connection);
        Cmp.SetQORConnectionTarget(&Target.Connection);
        Cmp.SetSQLExec(&Exec);
        // Default key for the tables with an ID primary key. Tests with other keys overwrite both
        // lists.
        Cmp.TableOptionsMaster().KeyFields = {"ID"};
        Cmp.TableOptionsTarget().KeyFields = {"ID"};
        // The blob tests expect Result.LOB next to this file, named in the script header by its
        // bare file name.
        Cmp.SetScriptFileName(Dir + "/Result.SQL");
        // Script text is written as UTF-8 unless a test switches the encoding.
        Cmp.Encode = encUTF8;
        Cmp.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(Masked(t)); };
        Cmp.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(Masked(t)); };
    }
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    ~TableDataComparerTest() override {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    // Creates the table on both sides and fills each side with its rows.
    void Table(const std::string& aDDL, const Lines& aMasterRows, const Lines& aTargetRows) {
        // The DDL leads each list so the table exists before its rows are inserted. Both sides get
        // the same DDL.
        Lines master{aDDL}, target{aDDL};
        master.insert(master.end(), aMasterRows.begin(), aMasterRows.end());
        target.insert(target.end(), aTargetRows.begin(), aTargetRows.end());
        // Each side fills its own database through its own short-lived attachment.
        Master.Run(master);
        Target.Run(target);
    }

    // Clears only the comparer's Log and Errors, so each check sees this run's lines alone.
    // ExecLog is left as is.
    bool Compare(const std::string& aTable) {
        Log.clear();
        Errors.clear();
        // The same name is used on both sides. The comparer resolves case itself; for example,
        // "here" finds HERE in ErrorsAndConfiguration.
        Cmp.SetTableNameMaster(aTable);
        Cmp.SetTableNameTarget(aTable);
        // Returns CompareData's result. The tests show it is true even when a table is missing,
        // and false for configuration errors such as a missing master connection.
        return Cmp.CompareData();
    }

    // The texts of the executor's data statements, lines joined by CR LF.
    Lines Dml() const {
        // Statements of other types, such as the SET NAMES and CONNECT header, are skipped, so
        // only data changes are compared.
        Lines result;
        for (int i = 0; i < Exec.StatementsCount(); ++i) {
            const TStatement& st = *Exec.Statement(i);
            if (st.Typ != stInsert && st.Typ != stUpdate && st.Typ != stDelete) continue;
            std::string text;
            // The statement's lines are joined with CR LF. For example, {"INSERT INTO T (ID)",
            // "VALUES(1)"} gives "INSERT INTO T (ID)\r\nVALUES(1)", the form the expected lists
            // use.
            for (const std::string& line : st.Text) text += (text.empty() ? "" : "\r\n") + line;
            result.push_back(text);
        }
        return result;
    }

    std::string ReadFile(const std::string& aName) const {
        // Binary mode keeps CR LF and multibyte characters exactly as written, which the
        // byte-exact comparisons of the script and blob files need.
        std::ifstream in(aName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs the executor's list against the target; the run must succeed.
    void Execute() {
        // Cleared first so the check below covers this run only. Its first error is printed when
        // the run fails.
        ExecErrors.clear();
        EXPECT_TRUE(Exec.ExecuteScript());
        EXPECT_TRUE(ExecErrors.empty()) << (ExecErrors.empty() ? "" : ExecErrors.front());
    }

    // Declared before Exec and Cmp, so both connections outlive the executor and comparer that
    // point at them.
    Side Master, Target;
    // Holds the statements a comparison produces until Execute() runs them on the target.
    TIBSQLExec Exec;
    TTableDataComparer Cmp;
    // Set in the constructor and removed with all its files in the destructor.
    std::string Dir;
    // Filled by the callbacks with masked lines. Compare clears Log and Errors, Execute clears
    // ExecErrors.
    Lines Log, Errors, ExecLog, ExecErrors;
};

// ---------------------------------------------------------------------------------------------

TEST_F(TableDataComparerTest, EdgeCases) {
    // One row of the table-driven test: the table and its data, the key, the expected statements
    // in the executor's order, and the four counters.
    struct Case {
        const char* what;
        std::string table;
        std::string ddl;
        Lines keys;
        Lines master, target;
        // Empty when the tables already match.
        Lines expected;  // data statements in order
        int inserted, updated, deleted, equal;
        // Defaults to all three operations. A case that lists fewer keeps differing rows in the
        // target.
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
         {"DELETE FROM MERGE124 WHERE ID = 3", "UPDATE MERGE124 SET \r\nNAME='four'\r\nWHERE ID = 4",
          "INSERT INTO MERGE124 (ID, NAME)\r\nVALUES(1, 'one')"},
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
         {"DELETE FROM NULLS WHERE ID is Null and K2 COLLATE UTF8 = 'b'",
          "UPDATE NULLS SET \r\nNAME='x'\r\nWHERE ID is Null and K2 is Null",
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
         {"UPDATE LITERALS SET \r\nAMOUNT=-0.0001\r\nWHERE ID = 2",
          "INSERT INTO LITERALS (ID, NAME, OK, AMOUNT, F)\r\nVALUES(1, 'O''Brien', TRUE, 12345678901234.5678, 3E9)",
          "INSERT INTO LITERALS (ID, NAME, OK, AMOUNT, F)\r\nVALUES(3, 'y', Null, 0.0000, 1E-1)"},
         2, 1, 0, 0},
        {"dates, times and time stamps keep their fraction of a second",
         "STAMPS",
         "CREATE TABLE STAMPS (ID INTEGER NOT NULL PRIMARY KEY, D DATE, TS TIMESTAMP, T TIME)",
         {"ID"},
         {"INSERT INTO STAMPS VALUES (1, '2023-09-28', '2023-09-28 14:25:01.5', '14:25:01.5')",
          "INSERT INTO STAMPS VALUES (2, '2023-09-28', '2023-09-28 14:25:01', '14:25:01')"},
         {"INSERT INTO STAMPS VALUES (2, '2023-09-28', '2023-09-28 14:25:01.0001', '14:25:01')"},
         {"UPDATE STAMPS SET \r\nTS='28.09.2023 14:25:01'\r\nWHERE ID = 2",
          "INSERT INTO STAMPS (ID, D, TS, T)\r\nVALUES(1, '28.09.2023', '28.09.2023 14:25:01.5000', '14:25:01.5000')"},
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
    // The cases share both databases, so each case needs a table name of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table(c.ddl, c.master, c.target);
        // The chained assignment gives master and target the same key list.
        Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = c.keys;
        Cmp.AllowedOperations = c.allowed;
        // A false result aborts the case, since nothing after it would be meaningful.
        ASSERT_TRUE(Compare(c.table));
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
        EXPECT_EQ(Dml(), c.expected);
        // Only MERGE124 has an insert, a delete and an update at once, which is what the
        // script-order check needs.
        if (c.table == "MERGE124") {
            // The executor deletes, updates, then inserts; the script file keeps the merge order.
            const std::string script = ReadFile(Dir + "/Result.SQL");
            // Merging keys 1-2-4 against 2-3-4 meets key 1 (insert), then 3 (delete), then 4
            // (update), while Dml() lists delete, update, insert.
            const std::size_t ins = script.find("INSERT INTO MERGE124"), del = script.find("DELETE FROM MERGE124"),
                              upd = script.find("UPDATE MERGE124");
            // npos is the largest size_t, so upd != npos together with ins < del < upd proves all
            // three statements were found.
            EXPECT_TRUE(ins < del && del < upd && upd != std::string::npos) << script;
        }
        EXPECT_EQ(Cmp.RecInserted(), c.inserted);
        EXPECT_EQ(Cmp.RecUpdated(), c.updated);
        EXPECT_EQ(Cmp.RecDeleted(), c.deleted);
        EXPECT_EQ(Cmp.RecEqual(), c.equal);
        // For MERGE124: 1 + 1 + 1 + 1 gives "Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All:
        // 4."
        const int all = c.inserted + c.updated + c.deleted + c.equal;
        // The summary is found by its prefix, since its place among the log lines is not fixed
        // here.
        const auto summary = std::find_if(Log.begin(), Log.end(), [](const std::string& l) { return l.starts_with("Equal: "); });
        ASSERT_NE(summary, Log.end());
        EXPECT_EQ(*summary, "Equal: " + std::to_string(c.equal) + ", Inserted: " + std::to_string(c.inserted) +
                                  ", Updated: " + std::to_string(c.updated) + ", Deleted: " + std::to_string(c.deleted) +
                                  ", All: " + std::to_string(all) + ".");
        // Executing the statements makes the tables equal (as far as the operations allowed).
        Execute();
        // The second comparison allows every operation, so it measures everything still different
        // after execution.
        Cmp.AllowedOperations = {dcopInsert, dcopUpdate, dcopDelete};
        ASSERT_TRUE(Compare(c.table));
        // INSONLY keeps target row 3 and the differing row 4, so a full comparison still finds a
        // delete and an update. An empty result is required only where updates were allowed.
        if (c.allowed.Contains(dcopUpdate)) {
            EXPECT_TRUE(Dml().empty()) << Dml().front();
        }
    }
}

// Binary, text and null blobs on the master; only row 3 exists on the target. Rows 1 and 2 must be
// inserted with their blobs carried through the side file.
TEST_F(TableDataComparerTest, BlobValuesGoToTheSideFileAndAreReadBack) {
    Table("CREATE TABLE BLOBS (ID INTEGER NOT NULL PRIMARY KEY, B BLOB SUB_TYPE BINARY, T BLOB SUB_TYPE TEXT)",
          {"INSERT INTO BLOBS VALUES (1, x'00010203040506070809', NULL)", "INSERT INTO BLOBS VALUES (2, 'abc', 'Ж')",
           "INSERT INTO BLOBS VALUES (3, NULL, 'same')"},
          {"INSERT INTO BLOBS VALUES (3, NULL, 'same')"});
    // Default key ID and the UTF8 encoding from the fixture apply.
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(Errors.empty());
    // Each blob parameter name holds two hex numbers that match the value's offset and length in
    // Result.LOB. Row 1's B is 10 bytes at 0 (0A), 'abc' is 3 bytes at 0A, and 'Ж' is 2 UTF-8
    // bytes at 0D. A null blob is written as Null, not as a parameter.
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO BLOBS (ID, B, T)\r\nVALUES(1, :h00000000_0000000A, Null)",
                            "INSERT INTO BLOBS (ID, B, T)\r\nVALUES(2, :h0000000A_00000003, :h0000000D_00000002)"}));
    // The side file is the blob values back to back in statement order, with no separators.
    EXPECT_EQ(ReadFile(Dir + "/Result.LOB"), std::string("\0\1\2\3\4\5\6\7\x08\x09", 10) + "abc" + "Ж");
    const std::string script = ReadFile(Dir + "/Result.SQL");
    // Naming the file without its directory makes the script depend on running next to it.
    EXPECT_NE(script.find("SET BLOBFILE 'Result.LOB';\r\n"), std::string::npos);
    // Executing reads the blobs back from the side file, so all three rows must then compare
    // equal.
    Execute();
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(Dml().empty());
    EXPECT_EQ(Cmp.RecEqual(), 3);

    // Without differences the blob file still exists, so that executing the header finds it.
    std::filesystem::remove(Dir + "/Result.LOB");
    ASSERT_TRUE(Compare("BLOBS"));
    EXPECT_TRUE(std::filesystem::exists(Dir + "/Result.LOB"));
    // Confirms that executing the header's SET BLOBFILE succeeds against the recreated file.
    Execute();

    // Blob values that cannot be carried never become Null: a row that needs one is not
    // inserted (an error), an update leaves the blob column alone (a warning).
    Master.Run({"INSERT INTO BLOBS VALUES (4, NULL, NULL)", "UPDATE BLOBS SET T = 'new' WHERE ID = 3"});
    // After this the target holds rows 3 and 5. Rows 1 and 2 need blob values, row 4 has only null
    // blobs, and row 5 exists only on the target.
    Target.Run({"DELETE FROM BLOBS WHERE ID <> 3", "INSERT INTO BLOBS VALUES (5, NULL, 'kept')"});
    // Two ways to make blobs impossible to carry: switching them off, and giving no blob file
    // name.
    struct BlobCase {
        const char* what;
        bool includeBlobs;
        std::string blobFile;
        Lines errors;
    } blobCases[] = {
        {"IncludeBlobs off", false, Dir + "/Result.LOB",
         {"Error: Table BLOBS: the row ID = 1 is not inserted: its blob values cannot be carried.",
          "Error: Table BLOBS: the row ID = 2 is not inserted: its blob values cannot be carried."}},
        {"no blob file name", true, "",
         {"Error: BlobFileName is not specified. Cann't save BLOBs.",
          "Error: Table BLOBS: the row ID = 1 is not inserted: its blob values cannot be carried.",
          "Error: Table BLOBS: the row ID = 2 is not inserted: its blob values cannot be carried."}},
    };
    for (const BlobCase& c : blobCases) {
        SCOPED_TRACE(c.what);
        Cmp.IncludeBlobs = c.includeBlobs;
        Cmp.BlobFileName = c.blobFile;
        // Both runs give the same statements: rows 1 and 2 are reported and skipped, row 4 with
        // its nulls is inserted, row 5 is deleted.
        ASSERT_TRUE(Compare("BLOBS"));
        EXPECT_EQ(Errors, c.errors);
        EXPECT_EQ(Dml(), (Lines{"DELETE FROM BLOBS WHERE ID = 5", "INSERT INTO BLOBS (ID, B, T)\r\nVALUES(4, Null, Null)"}));
        // The single warning comes from row 3, whose only difference is the text blob T that
        // cannot be carried.
        EXPECT_EQ(Cmp.MsgManager().WrnCount(), 1) << "the update of row 3 leaves T alone";
    }
}

// The whole script file is checked byte for byte, then the encoding is switched and the file is
// checked again.
TEST_F(TableDataComparerTest, ScriptFileHeaderAndEncoding) {
    Table("CREATE TABLE CYR (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))", {"INSERT INTO CYR VALUES (1, 'Ёжик')"},
          {});
    ASSERT_TRUE(Compare("CYR"));
    // The header's CONNECT names the target database and user but no password.
    const std::string db = Target.Db.ConnectionString();
    const std::string user = TestCredentials().user;
    // The insert ends with ";\r\n" like each header line, and the file holds only the header and
    // this statement.
    EXPECT_EQ(ReadFile(Dir + "/Result.SQL"), "\xEF\xBB\xBFSET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCONNECT '" + db +
                                                 "' USER '" + user + "';\r\nINSERT INTO CYR (ID, NAME)\r\nVALUES(1, 'Ёжик');\r\n");
    // The executor's CONNECT statement attaches with the password; its rendering hides it.
    ASSERT_GE(Exec.StatementsCount(), 3);
    EXPECT_EQ(Exec.Statement(2)->Typ, stConnect);
    // The executor's statement still carries the password so that it can attach.
    EXPECT_NE(Exec.Statement(2)->TextStr().find("PASSWORD"), std::string::npos);
    Lines rendered;
    // The rendered script must not expose the password in any line.
    Exec.GetScript(rendered, false);
    for (const std::string& line : rendered) EXPECT_EQ(line.find(TestCredentials().password), std::string::npos);

    Cmp.Encode = encDefault;  // the system's 8-bit code page, CP1251
    ASSERT_TRUE(Compare("CYR"));
    // The expected bytes are the value as the default encoding writes it, so the file is searched
    // as raw bytes rather than as UTF-8 text.
    EXPECT_NE(ReadFile(Dir + "/Result.SQL").find("VALUES(1, '\xA8\xE6\xE8\xEA');"), std::string::npos);

    // Each run recreates the script: after a run without differences only the header remains.
    Execute();
    ASSERT_TRUE(Compare("CYR"));
    // Only an absent INSERT is checked, so the file is written anew on each run rather than
    // appended to.
    EXPECT_EQ(ReadFile(Dir + "/Result.SQL").find("INSERT"), std::string::npos);
}

// A two-column text key in two character sets whose collations order rows differently from their
// bytes; the merge must still pair each key correctly.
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
    // The key is (K, W), so rows that share K but differ in W are different rows.
    Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = {"K", "W"};
    ASSERT_TRUE(Compare("TK"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    // Equal: ('a','ё') and ('b','Б'). Updated: ('B','я') 2 vs 20 and ('ё','a') 5 vs 50. Inserted:
    // ('C','Ђ'), ('Я','ё') and ('b','ё'). Deleted: ('c','Ђ'), ('Я','Ђ') and ('b','я'). That is 2 +
    // 2 + 3 = 7 master rows.
    EXPECT_EQ(Cmp.RecEqual(), 2);
    EXPECT_EQ(Cmp.RecUpdated(), 2);
    EXPECT_EQ(Cmp.RecInserted(), 3);
    EXPECT_EQ(Cmp.RecDeleted(), 3);
    const Lines statements = Dml();
    // A multiset ignores statement order, which this test does not fix. Each expected statement
    // must occur exactly once.
    const std::multiset<std::string> dml(statements.begin(), statements.end());
    // Each text key condition carries COLLATE with the column's own character set, UTF8 for K and
    // WIN1251 for W.
    for (const std::string s : {"UPDATE TK SET \r\nV=2\r\nWHERE K COLLATE UTF8 = 'B' and W COLLATE WIN1251 = 'я'",
                                "UPDATE TK SET \r\nV=5\r\nWHERE K COLLATE UTF8 = 'ё' and W COLLATE WIN1251 = 'a'",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('C', 'Ђ', 4)",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('Я', 'ё', 6)",
                                "INSERT INTO TK (K, W, V)\r\nVALUES('b', 'ё', 7)",
                                "DELETE FROM TK WHERE K COLLATE UTF8 = 'c' and W COLLATE WIN1251 = 'Ђ'", "DELETE FROM TK WHERE K COLLATE UTF8 = 'Я' and W COLLATE WIN1251 = 'Ђ'",
                                "DELETE FROM TK WHERE K COLLATE UTF8 = 'b' and W COLLATE WIN1251 = 'я'"})
        EXPECT_EQ(dml.count(s), 1u) << s;
    Execute();
    ASSERT_TRUE(Compare("TK"));
    EXPECT_TRUE(Dml().empty());
    // All 7 master rows then match, and the target's 3 extra rows are gone.
    EXPECT_EQ(Cmp.RecEqual(), 7);
}

// Each case: compare, execute the statements, compare again: nothing may be left to do, and
// nothing may be lost on the way.
TEST_F(TableDataComparerTest, StatementsReachTheirRowsAndNothingElse) {
    // Like the EdgeCases row, but with an optional hook that sets comparer options for a single
    // case.
    struct Case {
        const char* what;
        std::string table, ddl;
        Lines keys, master, target;
        Lines expected;  // data statements in the executor's order
        // Empty for most cases. The loop resets what the hooks change.
        std::function<void(TTableDataComparer&)> options;
    } cases[] = {
        {"line breaks in values and keys survive as ASCII_CHAR pieces",
         "LB", "CREATE TABLE LB (K VARCHAR(10) NOT NULL PRIMARY KEY, V VARCHAR(20) CHARACTER SET WIN1251)",
         {"K"},
         {"INSERT INTO LB VALUES ('1', 'a' || ascii_char(10) || 'b')", "INSERT INTO LB VALUES ('2', 'c' || ascii_char(13) || 'd')",
          "INSERT INTO LB VALUES ('3', 'e' || ascii_char(13) || ascii_char(10) || 'f')"},
         {"INSERT INTO LB VALUES ('2', 'x')", "INSERT INTO LB VALUES ('k' || ascii_char(10), 'gone')"},
         {"DELETE FROM LB WHERE K COLLATE UTF8 = 'k' || ASCII_CHAR(10) || ''",
          "UPDATE LB SET \r\nV='c' || ASCII_CHAR(13) || 'd'\r\nWHERE K COLLATE UTF8 = '2'",
          "INSERT INTO LB (K, V)\r\nVALUES('1', 'a' || ASCII_CHAR(10) || 'b')",
          "INSERT INTO LB (K, V)\r\nVALUES('3', 'e' || ASCII_CHAR(13) || '' || ASCII_CHAR(10) || 'f')"},
         {}},
        {"a key condition matches by bytes, not by the column's case-blind collation",
         "CI", "CREATE TABLE CI (K VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI, V INTEGER)",
         {"K"}, {"INSERT INTO CI VALUES ('A', 1)"}, {"INSERT INTO CI VALUES ('a', 1)"},
         {"DELETE FROM CI WHERE K COLLATE UTF8 = 'a'", "INSERT INTO CI (K, V)\r\nVALUES('A', 1)"},
         {}},
        {"a value moving from one key to another under a unique constraint",
         "MOVE", "CREATE TABLE MOVE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10) NOT NULL UNIQUE)",
         {"ID"}, {"INSERT INTO MOVE VALUES (3, 'Paid')"}, {"INSERT INTO MOVE VALUES (5, 'Paid')"},
         {"DELETE FROM MOVE WHERE ID = 5", "INSERT INTO MOVE (ID, NAME)\r\nVALUES(3, 'Paid')"},
         {}},
        {"a FLOAT key is compared as FLOAT",
         "FK", "CREATE TABLE FK (F FLOAT NOT NULL PRIMARY KEY, V INTEGER)",
         {"F"}, {"INSERT INTO FK VALUES (0.5, 1)"}, {"INSERT INTO FK VALUES (0.1, 2)", "INSERT INTO FK VALUES (0.5, 1)"},
         {"DELETE FROM FK WHERE F = CAST(1E-1 AS FLOAT)"},
         {}},
        {"trimming compares values, the key condition names the stored key",
         "TRK", "CREATE TABLE TRK (K VARCHAR(10) NOT NULL PRIMARY KEY, V VARCHAR(10))",
         {"K"}, {"INSERT INTO TRK VALUES ('x', ' v ')"},
         {"INSERT INTO TRK VALUES (' y', 'w')", "INSERT INTO TRK VALUES ('x', 'v')"},
         {"DELETE FROM TRK WHERE K COLLATE UTF8 = ' y'"},
         [](TTableDataComparer& c) { c.TrimCharFields = true; }},
        {"configured formats never reach a key condition",
         "FMT", "CREATE TABLE FMT (G DOUBLE PRECISION NOT NULL PRIMARY KEY, V DOUBLE PRECISION)",
         {"G"}, {"INSERT INTO FMT VALUES (0.25, 1.5)"},
         {"INSERT INTO FMT VALUES (0.25, 2)", "INSERT INTO FMT VALUES (0.3, 3)"},
         {"DELETE FROM FMT WHERE G = 3E-1", "UPDATE FMT SET \r\nV=1.5\r\nWHERE G = 2.5E-1"},
         [](TTableDataComparer& c) { c.ScriptOptions.FloatFormat = "0.0"; }},
        {"array columns count as equal and are never written",
         "ARR", "CREATE TABLE ARR (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER[3], V INTEGER)",
         {"ID"}, {"INSERT INTO ARR (ID, V) VALUES (1, 1)", "INSERT INTO ARR (ID, V) VALUES (2, 3)"},
         {"INSERT INTO ARR (ID, V) VALUES (2, 2)"},
         {"UPDATE ARR SET \r\nV=3\r\nWHERE ID = 2", "INSERT INTO ARR (ID, V)\r\nVALUES(1, 1)"},
         {}},
    };
    // Each case must end with every master row equal, so no difference may be left and no row
    // lost.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table(c.ddl, c.master, c.target);
        Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = c.keys;
        // An empty std::function is skipped, so only the trimming and float-format cases change
        // options.
        if (c.options) c.options(Cmp);
        ASSERT_TRUE(Compare(c.table));
        EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
        EXPECT_EQ(Dml(), c.expected);
        Execute();
        ASSERT_TRUE(Compare(c.table));
        EXPECT_TRUE(Dml().empty()) << Dml().front();
        // The master row count serves as the equal count, because the target then holds exactly
        // the master's rows.
        EXPECT_EQ(Cmp.RecEqual(), static_cast<int>(c.master.size()));
        // Undoes what the option hooks set, so the next case starts from the defaults.
        Cmp.TrimCharFields = false;
        Cmp.ScriptOptions.FloatFormat.clear();
    }
}

// Rows no literal can carry, and keys the server holds more than once, are reported. The other
// rows still get their statements.
TEST_F(TableDataComparerTest, RowsThatNoStatementCanReachAreReportedAndLeftAlone) {
    // A NUL cannot be written in a text literal: that row is an error, the others go on.
    Table("CREATE TABLE NU (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))",
          {"INSERT INTO NU VALUES (1, 'a')", "INSERT INTO NU VALUES (2, 'e' || ascii_char(0) || 'f')",
           "INSERT INTO NU VALUES (3, 'c')"},
          {});
    // Rows 1 and 3 are inserted around the failing row 2.
    ASSERT_TRUE(Compare("NU"));
    EXPECT_EQ(Errors, Lines{"Error: Table NU: the row ID = 2 is not inserted: column V holds a NUL character, which "
                            "no text literal can carry."});
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO NU (ID, V)\r\nVALUES(1, 'a')", "INSERT INTO NU (ID, V)\r\nVALUES(3, 'c')"}));

    // Keys the server holds more than once (NULLs of a unique key, values differing only in
    // trailing blanks): no statement for them, one error per side.
    Table("CREATE TABLE DUP (K INTEGER, T VARCHAR(5), V INTEGER)",
          {"INSERT INTO DUP VALUES (NULL, 'n', 1)", "INSERT INTO DUP VALUES (1, 'a', 1)", "INSERT INTO DUP VALUES (2, 'b', 2)",
           "INSERT INTO DUP VALUES (4, 'd', 4)", "INSERT INTO DUP VALUES (4, 'd ', 5)"},
          {"INSERT INTO DUP VALUES (NULL, 'n', 1)", "INSERT INTO DUP VALUES (NULL, 'n', 2)", "INSERT INTO DUP VALUES (1, 'a', 5)",
           "INSERT INTO DUP VALUES (3, 'c', 3)", "INSERT INTO DUP VALUES (4, 'd', 9)"});
    // The key includes the text T, so (4,'d') and (4,'d ') count as one key once trailing blanks
    // are ignored, and that key is duplicated on the master.
    Cmp.TableOptionsMaster().KeyFields = Cmp.TableOptionsTarget().KeyFields = {"K", "T"};
    // The target holds (NULL,'n') twice. Both duplicated keys are left alone on both sides, even
    // where the other side has them once.
    ASSERT_TRUE(Compare("DUP"));
    EXPECT_EQ(Errors, (Lines{"Error: Table DUP: 1 key value(s) occur in more than one row of the master table; the rows "
                             "with these keys are left alone.",
                             "Error: Table DUP: 1 key value(s) occur in more than one row of the target table; the rows "
                             "with these keys are left alone."}));
    // What remains: target-only key 3 is deleted, key 1 is updated (V 5 becomes 1), master-only
    // key 2 is inserted.
    EXPECT_EQ(Dml(), (Lines{"DELETE FROM DUP WHERE K = 3 and T COLLATE UTF8 = 'c'",
                            "UPDATE DUP SET \r\nV=1\r\nWHERE K = 1 and T COLLATE UTF8 = 'a'",
                            "INSERT INTO DUP (K, T, V)\r\nVALUES(2, 'b', 2)"}));
    // Three statements, none of them for a duplicated key.
    EXPECT_EQ(Cmp.RecInserted() + Cmp.RecUpdated() + Cmp.RecDeleted(), 3);
}

// A master reading UTF8 and a target reading WIN1251 must refuse to compare. Two WIN1251
// connections then compare normally.
TEST_F(TableDataComparerTest, ConnectionsOfDifferentCharacterSetsAreNotCompared) {
    // A local Side gives a second target database whose attachment reads texts in WIN1251.
    Side target("WIN1251");
    Master.Run({"CREATE TABLE CY (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))", "INSERT INTO CY VALUES (1, 'Жаба')"});
    target.Run({"CREATE TABLE CY (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"});
    // Only the target is switched, so the master still reads UTF8.
    Cmp.SetQORConnectionTarget(&target.Connection);
    ASSERT_TRUE(Compare("CY"));
    EXPECT_EQ(Errors, Lines{"Error: Table CY: the master connection reads texts in character set UTF8, the target "
                            "connection in WIN1251; the table is not compared."});
    // Nothing is produced for a refused table.
    EXPECT_TRUE(Dml().empty());

    // Connections of one 8-bit character set: the script file holds the characters, converted
    // to its encoding.
    Side master("WIN1251");
    master.Run({"CREATE TABLE CY (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))", "INSERT INTO CY VALUES (1, 'Жаба')"});
    // Now both connections read WIN1251. Encode is still UTF8 from the fixture, so the characters
    // must be converted.
    Cmp.SetQORConnectionMaster(&master.Connection);
    ASSERT_TRUE(Compare("CY"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_NE(ReadFile(Dir + "/Result.SQL").find("VALUES(1, 'Жаба');"), std::string::npos);
}

// Columns are matched by name, not by position. Columns found on one side only give warnings and
// are left out.
TEST_F(TableDataComparerTest, ColumnsReadFromTheCataloguePairByName) {
    Master.Run({"CREATE TABLE POS (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(5), B INTEGER, ONLY_M INTEGER)",
                "INSERT INTO POS VALUES (1, 'a', 10, 7)"});
    // The target lists B before A and has ONLY_T instead of ONLY_M.
    Target.Run({"CREATE TABLE POS (ID INTEGER NOT NULL PRIMARY KEY, B INTEGER, A VARCHAR(5), ONLY_T INTEGER)"});
    ASSERT_TRUE(Compare("POS"));
    // The insert lists columns in the master's order and leaves out ONLY_M.
    EXPECT_EQ(Dml(), Lines{"INSERT INTO POS (ID, A, B)\r\nVALUES(1, 'a', 10)"});
    // Two warnings, one for ONLY_M and one for ONLY_T.
    EXPECT_EQ(Cmp.MsgManager().WrnCount(), 2);
    Execute();
    ASSERT_TRUE(Compare("POS"));
    EXPECT_EQ(Cmp.RecEqual(), 1);
}

// The target's columns have wider, narrower or different types than the master's.
TEST_F(TableDataComparerTest, ValuesOfRelatedTypesCompareAsTheTargetWouldHoldThem) {
    // A value is equal when writing it into the target column gives the target's value, so a
    // second comparison after the update finds nothing left to do.
    Master.Run({"CREATE TABLE REL (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,2), C CHAR(5), T TIMESTAMP, "
                "D NUMERIC(9,1), F DOUBLE PRECISION)",
                "INSERT INTO REL VALUES (1, -1.5, 'ab', '2023-09-28 00:00:00', 0.1, 0.1)",
                "INSERT INTO REL VALUES (2, 922337203685477.57, 'ab', '2023-09-28 00:00:00.0001', 0.3, 2.5)",
                "INSERT INTO REL VALUES (3, 1, 'x', '2023-09-28 10:00:00', 0.7, 1.23456)"});
    Target.Run({"CREATE TABLE REL (ID BIGINT NOT NULL PRIMARY KEY, N NUMERIC(18,4), C VARCHAR(8), T DATE, "
                "D DOUBLE PRECISION, F NUMERIC(9,2))",
                "INSERT INTO REL VALUES (1, -1.5000, 'ab', '2023-09-28', 0.1, 0.1)",
                "INSERT INTO REL VALUES (2, 922337203685477.5700, 'ab ', '2023-09-28', 0.3, 2.5)",
                "INSERT INTO REL VALUES (3, 2, 'x ', '2023-09-27', 0.7, 1.23)"});
    // Rows 1 and 2 match once each value is put into the target type; for example, a midnight
    // TIMESTAMP becomes a DATE and 2.5 becomes NUMERIC(9,2). Row 3 differs in N (1 vs 2) and in T,
    // whose date 28.09 differs from the target's 27.09.
    ASSERT_TRUE(Compare("REL"));
    EXPECT_EQ(Cmp.RecEqual(), 2);
    // C 'x' padded to CHAR(5) equals 'x ', and F 1.23456 equals 1.23 once put into NUMERIC(9,2),
    // so neither column is updated.
    EXPECT_EQ(Dml(), Lines{"UPDATE REL SET \r\nN=1.00,\r\nT='28.09.2023'\r\nWHERE ID = 3"});
    Execute();
    ASSERT_TRUE(Compare("REL"));
    EXPECT_TRUE(Dml().empty()) << Dml().front();
}

// Errors the comparer reports and still counts as a finished run, then configuration errors that
// make CompareData return false.
TEST_F(TableDataComparerTest, ErrorsAndConfiguration) {
    Table("CREATE TABLE HERE (ID INTEGER NOT NULL PRIMARY KEY)", {}, {});

    // A missing table: reported, nothing produced, the run still counts as done.
    Cmp.SetTableNameMaster("HERE");
    Cmp.SetTableNameTarget("nope");
    EXPECT_TRUE(Cmp.CompareData());
    // The missing table's name is reported upper-cased, followed by the target database.
    EXPECT_EQ(Errors, Lines{"Error: Table: NOPE not exists.\r\nDatabase: " + Target.Db.ConnectionString()});
    EXPECT_EQ(Exec.StatementsCount(), 0);
    EXPECT_EQ(Cmp.Errors(), 1);
    // The run ends with an error count line.
    EXPECT_EQ(Log.back(), "Errors: 1");

    // A lower-case plain name finds its table.
    ASSERT_TRUE(Compare("here"));
    EXPECT_TRUE(Errors.empty());
    // The name is kept as given, in lower case.
    EXPECT_EQ(Cmp.TableNameMaster(), "here");

    // A configured name must be a column of the table: it never reaches SQL as written.
    Cmp.TableOptionsMaster().DataFields = Cmp.TableOptionsTarget().DataFields = {"ID", "\"ID\", (select 1 from rdb$database) \"X\""};
    ASSERT_TRUE(Compare("HERE"));
    EXPECT_EQ(Errors, Lines{"Error: Column \"ID\", (select 1 from rdb$database) \"X\" is not a column of table HERE Database: " +
                            Target.Db.ConnectionString()});
    // No statements come from a rejected configuration.
    EXPECT_EQ(Exec.StatementsCount(), 0);
    // Cleared so the following checks use all columns again.
    Cmp.TableOptionsMaster().DataFields.clear();
    Cmp.TableOptionsTarget().DataFields.clear();

    // A failing count still closes the queries and writes the summary.
    Cmp.OnProgressUpdateMaster = [](TObject*, int, int) {};
    // Only the master's count query is replaced, with one that fails on the server.
    Cmp.OnGetCountSQL = [](TObject*, std::string& m, std::string&) { m = "select count(*) from NO_SUCH_TABLE"; };
    ASSERT_TRUE(Compare("HERE"));
    EXPECT_EQ(Errors.size(), 1u);
    // The zero summary shows that the failing count ends the run and still reaches the summary.
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Equal: 0, Inserted: 0, Updated: 0, Deleted: 0, All: 0."), Log.end());
    // Reset so later checks run with the default count query.
    Cmp.OnProgressUpdateMaster = {};
    Cmp.OnGetCountSQL = {};

    // One target field against all master fields is a count mismatch, and the run returns false.
    Cmp.TableOptionsTarget().DataFields = {"ID"};
    EXPECT_FALSE(Compare("HERE"));
    EXPECT_EQ(Errors, Lines{"Error: The number of data fields in Master and Target do not match.\r\nPlease correct: "
                            "TableOptionsMaster.DataFields, TableOptionsTarget.DataFields properties."});
    Cmp.TableOptionsTarget().DataFields.clear();

    // With no master connection the run returns false and records exactly one error.
    Cmp.SetQORConnectionMaster(nullptr);
    EXPECT_FALSE(Compare("HERE"));
    EXPECT_EQ(Errors, Lines{"Error: TTableDataComparer: Master connection not assigned..."});
    EXPECT_EQ(Cmp.MsgManager().ErrCount(), 1);
}

// The comparer disconnects connections it connected itself, and leaves connected ones connected.
TEST_F(TableDataComparerTest, AttachesAndDetachesWhatItAttached) {
    Table("CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY)", {"INSERT INTO T1 VALUES (1)"}, {});
    ASSERT_FALSE(Master.Connection.Connected());
    ASSERT_TRUE(Compare("T1"));
    // Both connections return to the disconnected state they started in.
    EXPECT_FALSE(Master.Connection.Connected());
    EXPECT_FALSE(Target.Connection.Connected());
    EXPECT_EQ(Log.front(), "Connecting to target-database...: " + Target.Db.ConnectionString());
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Disconnecting from master database: Ok."), Log.end());
    // The select orders by the key, which the key-ordered merge needs.
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Select-SQL for master table:\r\nselect ID\r\nfrom T1\r\n Order by ID"),
              Log.end());
    // Connected before the run, so the run must leave it connected.
    Target.Connection.SetConnected(true);
    ASSERT_TRUE(Compare("T1"));
    EXPECT_TRUE(Target.Connection.Connected());
}

// With no target connection and no target name, every master row becomes an insert in key order.
TEST_F(TableDataComparerTest, ScriptOnlyWithoutTarget) {
    Master.Run({"CREATE TABLE ONLYM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(5))", "INSERT INTO ONLYM VALUES (2, 'b')",
                "INSERT INTO ONLYM VALUES (1, 'a')"});
    // Both target settings are empty, so the master's connection and name stand in for this run.
    Cmp.SetQORConnectionTarget(nullptr);
    Cmp.SetTableNameMaster("ONLYM");
    Cmp.SetTableNameTarget("");
    ASSERT_TRUE(Cmp.CompareData());
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    // The rows were inserted as 2 and 1 but come out as 1 and 2, because the select orders by the
    // key.
    EXPECT_EQ(Dml(), (Lines{"INSERT INTO ONLYM (ID, NAME)\r\nVALUES(1, 'a')", "INSERT INTO ONLYM (ID, NAME)\r\nVALUES(2, 'b')"}));
    // The script's CONNECT names the master database.
    EXPECT_NE(ReadFile(Dir + "/Result.SQL").find("CONNECT '" + Master.Db.ConnectionString() + "'"), std::string::npos);
    EXPECT_EQ(Cmp.TableNameTarget(), "") << "the run borrows the master's name without keeping it";
    // A second run with the same empty settings must also succeed.
    ASSERT_TRUE(Cmp.CompareData());
}

// Event handlers supply the key and excluded columns, wrap values, refuse statements, and then
// replace the value comparison.
TEST_F(TableDataComparerTest, EventsSupplyListsRefuseStatementsAndReplaceValues) {
    Table("CREATE TABLE EV (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), SKIP_ME INTEGER)",
          {"INSERT INTO EV VALUES (1, 'a', 1)", "INSERT INTO EV VALUES (2, 'b', 2)"},
          {"INSERT INTO EV VALUES (2, 'B', 3)", "INSERT INTO EV VALUES (3, 'c', 3)"});
    // Both key lists are cleared so that only the handler's {"ID"} can supply the key.
    Cmp.TableOptionsMaster().KeyFields.clear();
    Cmp.TableOptionsTarget().KeyFields.clear();
    Cmp.OnGetKeyFields = [](TObject*, Lines& m, Lines& t) { m = t = {"ID"}; };
    // SKIP_ME is left out, so row 2 differs only in NAME ('b' vs 'B'). Its SKIP_ME values 2 and 3
    // do not count.
    Cmp.OnGetExcludeFields = [](TObject*, Lines& m, Lines& t) { m = t = {"SKIP_ME"}; };
    // The handler receives the literal and may replace it: 'a' becomes UPPER('a').
    Cmp.OnGetDataValue = [](TObject*, TQORField& f, std::string& value) {
        if (f.FieldName() == "NAME") value = "UPPER(" + value + ")";
    };
    Lines offered;
    // Every statement is offered before it is added. Refusing deletes keeps target row 3 and
    // leaves it out of RecDeleted.
    Cmp.OnAddResultSQL = [&offered](TObject*, bool& accept, const std::string& text, TStatType typ, const std::string&,
                                    TDbObject, TDbOperation) {
        offered.push_back(text);
        accept = typ != stDelete;
    };
    std::vector<std::pair<int, int>> masterProgress;
    // Records each progress report for the master table as (value, maximum).
    Cmp.OnProgressUpdateMaster = [&masterProgress](TObject*, int v, int m) { masterProgress.emplace_back(v, m); };
    ASSERT_TRUE(Compare("EV"));
    EXPECT_EQ(Dml(), (Lines{"UPDATE EV SET \r\nNAME=UPPER('b')\r\nWHERE ID = 2",
                            "INSERT INTO EV (ID, NAME)\r\nVALUES(1, UPPER('a'))"}));
    EXPECT_EQ(offered.back(), "DELETE FROM EV WHERE ID = 3");
    EXPECT_EQ(Cmp.RecDeleted(), 0) << "a refused statement is not counted";
    // The last report is (2, 2), for the master's two rows.
    EXPECT_EQ(masterProgress.back(), std::make_pair(2, 2));

    // A comparison handler replaces the built-in one: here every pair of values is equal.
    Cmp.OnCompareFields = [](TObject*, TQORField&, TQORField&) { return 0; };
    ASSERT_TRUE(Compare("EV"));
    EXPECT_TRUE(Dml().empty());
    EXPECT_EQ(Cmp.RecEqual(), 2);
}

// A host handler that asks to stop on its second call must stop the comparison early with a
// warning.
TEST_F(TableDataComparerTest, HostTurnAndStopRequest) {
    Master.Run({"CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY)"});
    // 2500 master rows against an empty target, so every row is an insert.
    Master.Db.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2500) DO BEGIN "
                      "INSERT INTO MANY VALUES (:I); I = I + 1; END END");
    Target.Run({"CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY)"});
    int turns = 0;
    // The handler and the stop flag are process-wide, so both are reset after the run to keep them
    // from other tests.
    qorSetProcessMessagesHandler([&turns] {
        if (++turns == 2) qorSetStopRequest(true);
    });
    ASSERT_TRUE(Compare("MANY"));
    qorSetProcessMessagesHandler({});
    qorSetStopRequest(false);
    // The test expects 1999 inserts before the stop takes effect, not 2500.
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

// Puts aTable in place of the pattern's single %s; for example, ALLTYPES gives "CREATE TABLE
// ALLTYPES (...)".
std::string Named(const char* aPattern, const std::string& aTable) {
    std::string s = aPattern;
    s.replace(s.find("%s"), 2, aTable);
    return s;
}

// The master gets rows 1-5. The target gets row 1 unchanged, rows 2 and 3 with other values, and
// row 7, which the master lacks. A comparison therefore gives 1 equal, 2 updated, 2 inserted and 1
// deleted.
void FillAllTypes(Side& aMaster, Side& aTarget, const std::string& aTable) {
    // Every insert lists all 17 columns in table order.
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
    // A bound double reaches the column exactly, without the server parsing a text literal.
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

// Comparing, executing on the target, and comparing again must leave all five master rows equal.
TEST_F(TableDataComparerTest, RoundTripThroughTheExecutorOverEveryColumnType) {
    FillAllTypes(Master, Target, "ALLTYPES");
    ASSERT_TRUE(Compare("ALLTYPES"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    // Row 1 matches, rows 2 and 3 are updated, rows 4 and 5 are inserted, row 7 is deleted.
    EXPECT_EQ(Cmp.RecEqual(), 1);
    EXPECT_EQ(Cmp.RecUpdated(), 2);
    EXPECT_EQ(Cmp.RecInserted(), 2);
    EXPECT_EQ(Cmp.RecDeleted(), 1);
    Execute();
    ASSERT_TRUE(Compare("ALLTYPES"));
    EXPECT_TRUE(Dml().empty()) << Dml().front();
    // Five rows, so target row 7 is gone and every value made it through the script, literals and
    // blob file included.
    EXPECT_EQ(Cmp.RecEqual(), 5);
}

// The same data as the round trip above, but the changes go straight to the target instead of
// through the executor.
TEST_F(TableDataComparerTest, RoundTripWithImmediateUpdates) {
    FillAllTypes(Master, Target, "ALLTYPES2");
    // Immediate updates switch off script generation, as the next check expects.
    Cmp.SetUpdateImmediately(true);
    EXPECT_FALSE(Cmp.ScriptOptions.GenerateScript);
    int beforeOpen = 0;
    // Each statement sent to the target must carry parameters.
    Cmp.BeforeOpen = [&beforeOpen](TObject*, TQORQuery& q) {
        ++beforeOpen;
        EXPECT_GT(q.Params().Count(), 0);
    };
    ASSERT_TRUE(Compare("ALLTYPES2"));
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    // No statement reaches the executor in this mode.
    EXPECT_EQ(Exec.StatementsCount(), 0);
    // Five: the two updates, two inserts and one delete that the round trip through the executor
    // counts on the same data.
    EXPECT_EQ(beforeOpen, 5);
    EXPECT_FALSE(std::filesystem::exists(Dir + "/Result.LOB")) << "immediate updates write no blob file";
    // Switching immediate updates off again, the plain comparison must find nothing left to do.
    Cmp.SetUpdateImmediately(false);
    ASSERT_TRUE(Compare("ALLTYPES2"));
    EXPECT_TRUE(Dml().empty()) << Dml().front();
    EXPECT_EQ(Cmp.RecEqual(), 5);
}

}  // namespace
