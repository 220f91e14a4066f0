// The Firebird executor against the real server: commits after DDL, rollback and counting of a
// failed statement, BreakOnError, data statements with blob-file parameters, descriptions in
// every mode, CONNECT / RECONNECT / CREATE DATABASE, single statements, the stop request and the
// host's turn between statements, with the exact log and summary lines.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"
#include "qorIBSQLExec.h"
#include "qorProcessMessages.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace qor;
using velmora::test::AttachedStatement;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using velmora::test::TestCredentials;
using velmora::test::UniqueScratchPath;

namespace {

using Lines = std::vector<std::string>;

// Recorded lines never hold the credentials: the user name is shown as <user>, the password as
// <password>; PasswordSeen tells whether it was ever there.
struct Recorder {
    // Every line the executor logs or reports as an error is stored here already masked, in the
    // order it was raised; tests compare these vectors whole, so one extra or reworded line fails
    // them.
    Lines Log, Errors;
    bool PasswordSeen = false;

    // Replaces every occurrence of the test password, then of the test user name, in a copy of the
    // text and returns it. PasswordSeen only ever turns true, so one leak anywhere in a test is
    // remembered until TearDown checks it.
    std::string Mask(std::string aText) {
        auto replaceAll = [&aText](const std::string& what, const std::string& with) {
            // An empty search text would match at every position, so an unset credential is left
            // alone instead of being inserted between every character.
            if (what.empty()) return false;
            bool found = false;
            // The next search starts after the inserted replacement, not after the old match, so a
            // replacement that itself contains the searched text is never matched again: masking
            // "pw" in "apwb" yields "a<password>b" and the loop ends.
            for (std::size_t pos = aText.find(what); pos != std::string::npos; pos = aText.find(what, pos + with.size())) {
                aText.replace(pos, what.size(), with);
                found = true;
            }
            return found;
        };
        // The password goes first: if the user name were part of the password, replacing the user
        // first would split the password and hide it from this check.
        if (replaceAll(TestCredentials().password, "<password>")) PasswordSeen = true;
        replaceAll(TestCredentials().user, "<user>");
        return aText;
    }
    // Hooks the two text events of the executor; progress is not recorded here, so the fixture
    // wires it separately.
    void Attach(TIBSQLExec& exec) {
        exec.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(Mask(t)); };
        exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(Mask(t)); };
    }
};

// One value of the first row of a query on a fresh attachment; nullopt for NULL.
std::optional<std::string> Scalar(const std::string& aDatabase, const std::string& aSQL) {
    // A new attachment per query reads what other transactions have committed, whether or not the
    // executor's connection is still attached.
    AttachedStatement q(aDatabase);
    // A query that yields no row throws rather than returning a value, so a missing catalogue row
    // fails the test loudly instead of reading as NULL.
    if (!q.Open(aSQL)) throw std::runtime_error("no row: " + aSQL);
    const TQORField& f = q.SQL.Fields()[0];
    if (f.IsNull()) return std::nullopt;
    return f.AsString();
}

// Throws std::bad_optional_access when the query gives NULL, and std::stoi throws on text that is
// not a number; SUM over an empty table, for example, is NULL and would throw here.
int Count(const std::string& aDatabase, const std::string& aSQL) { return std::stoi(Scalar(aDatabase, aSQL).value()); }

// An executor over a Firebird connection to a scratch database, every event recorded.
class IBSQLExecTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so Db exists before Attachment reads its connection
    // string here, and Connection and Exec exist before the body wires them; destruction runs the
    // other way, Exec first and the scratch database last.
    IBSQLExecTest() : Attachment(NewAttachment(Db.ConnectionString())) {
        Connection.Name = "IBX";
        // The connection only borrows the attachment: Attachment keeps ownership, which lets tests
        // change its DatabaseName and Params between runs.
        Connection.SetDatabase(Attachment.get());
        Connection.OnErrorMessage = [this](TObject*, const std::string& t) { ConnectionErrors.push_back(t); };
        Exec.Name = "Exec";
        // Assigning the connection lets ExecuteScript attach, run and detach; the name "Exec" set
        // above shows up in the executor's own error texts, as in "TIBSQLExec(Exec): ...".
        Exec.SetQORConnection(&Connection);
        Rec.Attach(Exec);
        Exec.OnProgressUpdate = [this](TObject*, int v, int m) { Progress.emplace_back(v, m); };
    }
    // Runs after every test of the fixture, so each test also checks that no recorded log or error
    // line carried the password.
    void TearDown() override { EXPECT_FALSE(Rec.PasswordSeen) << "a log or error line held the password"; }

    std::string DbName() const { return Db.ConnectionString(); }

    ScratchDatabase Db;
    std::unique_ptr<TIBDatabase> Attachment;
    TQORConnectionIBX Connection;
    TIBSQLExec Exec;
    Recorder Rec;
    Lines ConnectionErrors;
    // Each pair is (value, maximum), in the order the executor reported them.
    std::vector<std::pair<int, int>> Progress;
};

}  // namespace

// An empty list succeeds with a single log line, raises no progress and never attaches the
// connection.
TEST_F(IBSQLExecTest, EmptyListLogsAndLeavesTheConnectionAlone) {
    EXPECT_TRUE(Exec.ExecuteScript());
    EXPECT_EQ(Rec.Log, (Lines{"Update script is empty."}));
    EXPECT_TRUE(Rec.Errors.empty());
    EXPECT_FALSE(Connection.Connected());
    EXPECT_TRUE(Progress.empty());

    TIBSQLExec alone;  // no connection: an empty list needs none
    EXPECT_TRUE(alone.ExecuteScript());
}

// Without a connection the run fails before it starts: the error is raised once for the whole
// list, not once per statement, and not even the opening "Updating target database..." line is
// logged.
TEST_F(IBSQLExecTest, NoConnectionIsReportedOnce) {
    Exec.SetQORConnection(nullptr);
    Exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);
    EXPECT_FALSE(Exec.ExecuteScript());
    EXPECT_EQ(Rec.Errors, (Lines{"TIBSQLExec(Exec): Connection property not assigned."}));
    EXPECT_EQ(Exec.Errors, 1);
    EXPECT_TRUE(Rec.Log.empty());
}

// The first statement fails because T already exists in each fresh database; the second then
// succeeds, since that existing T has column A, unless BreakOnError stops the run right after the
// failure.
TEST_F(IBSQLExecTest, FailedDDLIsCountedOnceAndTheRunGoesOnUnlessBreakOnError) {
    struct Case {
        bool breakOnError;
        Lines log;
        int indexCount;
        std::vector<std::pair<int, int>> progress;
    } cases[] = {
        {false,
         {"Updating target database...", "< Exec SQL >: T: create", "< Exec SQL >: IX_T_A: create",
          "< Script executed: 1 errors... >"},
         1,
         {{0, 1}, {0, 1}, {1, 1}}},
        {true,
         {"Updating target database...", "< Exec SQL >: T: create", "< Break on Error! >",
          "< Script executed: 1 errors... >"},
         0,
         {{0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakOnError ? "BreakOnError" : "no BreakOnError");
        // A fresh database per case, so the second case does not find the index the first one
        // created.
        ScratchDatabase db;
        db.Execute("CREATE TABLE T (A INTEGER)");
        // Changing the borrowed attachment's DatabaseName is enough to point the next run at
        // another database, because the connection is detached between runs and each run attaches
        // anew.
        Attachment->DatabaseName = db.ConnectionString();
        Rec.Log.clear();
        Rec.Errors.clear();
        Progress.clear();
        // Clear empties the statement list; the expected Errors of 1 in the second case shows that
        // the count does not carry over from the first case.
        Exec.Clear();
        Exec.BreakOnError = c.breakOnError;
        Exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);
        Exec.Add("CREATE INDEX IX_T_A ON T (A)", stStatement, "IX_T_A", dboIndex, odbCreate);

        EXPECT_FALSE(Exec.ExecuteScript());
        EXPECT_EQ(Rec.Log, c.log);
        EXPECT_EQ(Exec.Errors, 1);
        ASSERT_EQ(Rec.Errors.size(), 1u);
        EXPECT_NE(Rec.Errors[0].find("T"), std::string::npos) << Rec.Errors[0];
        // The failed statement keeps the same text that went to OnErrorMessage, and the statement
        // after it keeps none, whether it ran or was never reached.
        EXPECT_EQ(Exec.Statement(0)->ErrMsg, Rec.Errors[0]);
        EXPECT_TRUE(Exec.Statement(1)->ErrMsg.empty());
        // The message manager is expected to hold the same single error as Errors.
        EXPECT_EQ(Exec.MsgManager().ErrCount(), 1);
        EXPECT_EQ(Progress, c.progress);
        EXPECT_FALSE(Connection.Connected()) << "the run attached it, so the run detaches it";
        // A run does not disable the statements it has executed, unlike ExecuteStatement below.
        EXPECT_FALSE(Exec.Statement(0)->Disabled || Exec.Statement(1)->Disabled);
        EXPECT_EQ(Count(db.ConnectionString(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_T_A'"),
                  c.indexCount);
    }
}

// Trace: row 1 is committed by the CREATE PROCEDURE; rows 2 and 3 wait for a commit; the UPDATE
// gives row 3 the key 1 already taken, so the rollback drops rows 2 and 3; rows 4 and 5 are kept
// though the last CREATE TABLE fails, giving 1 + 4 + 5 = 10.
TEST_F(IBSQLExecTest, DataStatementsWaitForTheNextCommitAndAFailureUndoesThemAll) {
    // A failing data statement undoes the data statements since the last commit, and the log
    // says how many; a failing DDL statement undoes only itself.
    Db.Execute("CREATE TABLE D (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(10))");
    Exec.Add("INSERT INTO D VALUES (1, 'a')", stInsert, "D", dboTable, odbInsert);
    // DDL commits row 1; its colons are no parameters.
    Exec.Add("CREATE PROCEDURE GET_S (I INTEGER) RETURNS (S VARCHAR(10))\r\nAS\r\nBEGIN\r\n"
             "  SELECT S FROM D WHERE ID = :I INTO :S;\r\n  SUSPEND;\r\nEND",
             stProcedure, "GET_S", dboProcedure, odbCreate);
    Exec.Add("INSERT INTO D VALUES (2, 'b')", stInsert, "D", dboTable, odbInsert);
    Exec.Add("INSERT INTO D VALUES (3, 'c')", stInsert, "D", dboTable, odbInsert);
    Exec.Add("UPDATE D SET ID = 1 WHERE ID = 3", stUpdate, "D", dboTable, odbUpdate);  // key violation
    Exec.Add("INSERT INTO D VALUES (4, 'd')", stInsert, "D", dboTable, odbInsert);
    Exec.Add("INSERT INTO D VALUES (5, 'e')", stInsert, "D", dboTable, odbInsert);
    Exec.Add("CREATE TABLE D (ID INTEGER)", stStatement, "D", dboTable, odbCreate);  // exists already

    EXPECT_FALSE(Exec.ExecuteScript());
    // Two failures in one run, the key violation and the duplicate table; the fixture never sets
    // BreakOnError, and the run goes on after each.
    EXPECT_EQ(Exec.Errors, 2);
    ASSERT_EQ(Rec.Errors.size(), 2u);
    EXPECT_NE(Rec.Errors[0].find("PRIMARY"), std::string::npos) << Rec.Errors[0];
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >: D: insert", "< Exec SQL >: GET_S: create",
                              "< Exec SQL >: D: insert", "< Exec SQL >: D: insert", "< Exec SQL >: D: update",
                              "< Rollback undid 2 earlier data statements >", "< Exec SQL >: D: insert",
                              "< Exec SQL >: D: insert", "< Exec SQL >: D: create", "< Script executed: 2 errors... >"}));
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM D"), 3);
    EXPECT_EQ(Count(DbName(), "SELECT SUM(ID) FROM D"), 10) << "rows 1, 4 and 5 remain";
    // GET_S was created in the middle of the script, so reading row 4 through it shows both that
    // the procedure exists and that row 4 was committed.
    EXPECT_EQ(Scalar(DbName(), "SELECT S FROM GET_S(4)"), "d");

    // A clean run commits its data statements at the end and reports success.
    Exec.Clear();
    Rec.Log.clear();
    Exec.Add("DELETE FROM D WHERE ID = 4", stDelete, "D", dboTable, odbDelete);
    // With no failure the single DELETE is committed at the end of the run: rows 1 and 5 are left.
    EXPECT_TRUE(Exec.ExecuteScript());
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >: D: delete", "< Script executed succesfully! >"}));
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM D"), 2);
}

// The names with an apostrophe check quoting: inside SQL string literals the apostrophe is
// doubled, as in 'O''T', while the double-quoted identifiers keep it single.
TEST_F(IBSQLExecTest, DescriptionsInEveryMode) {
    Db.Execute("CREATE DOMAIN DM INTEGER");
    Db.Execute("CREATE TABLE \"O'T\" (\"It's\" INTEGER, B DM)");
    Db.Execute("CREATE VIEW V AS SELECT B FROM \"O'T\"");
    Db.Execute("CREATE GENERATOR G");
    Db.Execute("CREATE EXCEPTION E 'x'");
    Db.Execute("CREATE INDEX IX ON \"O'T\" (B)");
    Db.Execute("CREATE ROLE R");
    Db.Execute("CREATE PROCEDURE P (X INTEGER) AS BEGIN END");
    Db.Execute("CREATE TRIGGER TR FOR \"O'T\" BEFORE INSERT AS BEGIN END");
    Db.Execute("CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END");
    const std::string columnCheck =
        "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'O''T' AND RDB$FIELD_NAME = 'It''s'";
    const std::string tableCheck = "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'O''T'";

    // COMMENT ON: the statement's own text is executed and committed.
    Exec.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;
    // The arguments are the statement text, the object's name, its kind, its owner (the table for
    // a column, empty otherwise) and the description itself; in udComment mode only the text is
    // executed.
    Exec.AddDescription("COMMENT ON COLUMN \"O'T\".\"It's\" IS\r\n'Ann''s column'", "It's", dboField, "O'T",
                        "Ann's column");
    Exec.AddDescription("COMMENT ON TABLE \"O'T\" IS\r\n'Ann''s table'", "O'T", dboTable, "", "Ann's table");
    EXPECT_TRUE(Exec.ExecuteScript());
    // In caption mode a column shows as "table (column)" with the verb "alter", a table
    // description as "description", and each is followed by its own "<Update Description>" line.
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >: O'T (It's): alter", "<Update Description>",
                              "< Exec SQL >: O'T: description", "<Update Description>",
                              "< Script executed succesfully! >"}));
    EXPECT_EQ(Scalar(DbName(), columnCheck), "Ann's column");
    EXPECT_EQ(Scalar(DbName(), tableCheck), "Ann's table");

    // Through the system tables (udDescribe writes them the same way): each kind updates its own
    // table, names and text travel as parameters. Firebird 3 keeps its system tables read-only:
    // it refuses the update when a row matches (so each refusal shows that the selection found
    // the object), and each such statement fails on its own, is counted, and the run goes on.
    struct Object {
        TDbObject kind;
        const char* name;
        const char* owner;
        const char* table;  // the system table the update goes to
    } objects[] = {
        {dboTable, "O'T", "", "RDB$RELATIONS"},       {dboView, "V", "", "RDB$RELATIONS"},
        {dboField, "It's", "O'T", "RDB$RELATION_FIELDS"}, {dboProcedure, "P", "", "RDB$PROCEDURES"},
        {dboParam, "X", "P", "RDB$PROCEDURE_PARAMETERS"}, {dboTrigger, "TR", "", "RDB$TRIGGERS"},
        {dboFunction, "F", "", "RDB$FUNCTIONS"},      {dboException, "E", "", "RDB$EXCEPTIONS"},
        {dboIndex, "IX", "", "RDB$INDICES"},          {dboDomain, "DM", "", "RDB$FIELDS"},
        {dboGenerator, "G", "", "RDB$GENERATORS"},    {dboDatabase, "", "", "RDB$DATABASE"},
        {dboRole, "R", "", "RDB$ROLES"},
    };
    // Both modes are expected to behave alike: each of the 13 objects yields exactly one error, in
    // list order, naming the system table its update went to.
    for (TUpdateDescriptionType mode : {udSysTables, udDescribe}) {
        SCOPED_TRACE(mode == udSysTables ? "udSysTables" : "udDescribe");
        Exec.Clear();
        Rec.Errors.clear();
        Exec.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = mode;
        // The statement text is only a comment, so any effect or error comes from the system-table
        // update, not from the text.
        for (const Object& o : objects) Exec.AddDescription("-- not executed in this mode", o.name, o.kind, o.owner, "It's new");
        EXPECT_FALSE(Exec.ExecuteScript());
        // std::size counts the 13 entries of the array, one per object kind above.
        const int count = static_cast<int>(std::size(objects));
        EXPECT_EQ(Exec.Errors, count);
        ASSERT_EQ(static_cast<int>(Rec.Errors.size()), count);
        // Errors are matched by index, so they must come out in the order the descriptions were
        // added.
        for (int i = 0; i < count; ++i)
            EXPECT_NE(Rec.Errors[i].find(std::string("system table ") + objects[i].table), std::string::npos)
                << Rec.Errors[i];
        // The refused updates leave the description written earlier in udComment mode.
        EXPECT_EQ(Scalar(DbName(), columnCheck), "Ann's column") << "nothing was changed";
    }

    // A kind without a description column fails and is counted.
    Exec.Clear();
    Rec.Errors.clear();
    // A collation is a kind with no description column, so there is no table to update.
    Exec.AddDescription("-- none", "UTF8", dboCollation, "", "x");
    EXPECT_FALSE(Exec.ExecuteScript());
    EXPECT_EQ(Exec.Errors, 1);
    EXPECT_EQ(Rec.Errors.size(), 1u);
}

namespace {

// A blob file in its own directory: 20 known bytes ("0123456789ABCDEFGHIJ"), then 2.5 MiB of a
// repeating pattern, so that a value larger than one read chunk is read in pieces.
struct BlobFile {
    // Each instance gets its own directory, so tests never share blob files or script paths.
    BlobFile() : Dir(UniqueScratchPath("blobdir")) {
        std::filesystem::create_directories(Dir);
        Bytes = "0123456789ABCDEFGHIJ";
        // 0x280000 is 2621440 bytes, each the loop index times 7 modulo 251; with the 20 leading
        // bytes the file is 2621460 bytes long.
        for (int i = 0; i < 0x280000; ++i) Bytes += static_cast<char>(i * 7 % 251);
        // Written in binary mode so no byte is translated; the temporary stream is closed,
        // flushing the file, at the end of this statement, before any test reads it.
        std::ofstream(Path(), std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~BlobFile() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    // The tests name the blob file "Result.LOB" relative to a script file in Dir, so this is the
    // path the executor should resolve that name to.
    std::string Path() const { return Dir + "/Result.LOB"; }
    std::string Dir;
    std::string Bytes;
};

}  // namespace

TEST_F(IBSQLExecTest, DataStatementsTakeBlobValuesFromTheBlobFile) {
    Db.Execute("CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, DATA BLOB SUB_TYPE 0, T BLOB SUB_TYPE 1)");
    BlobFile file;
    // The script file is never created: only its directory is used to resolve the relative blob
    // file name.
    Exec.ScriptFileName = file.Dir + "/Result.SQL";
    // Only HOST gets a value from the host; the unfilled parameter of row 5 stays null.
    Exec.OnGetParamValue = [](TObject*, TQORParam* p) {
        if (p->Name() == "HOST") p->SetAsString("from the host");
    };
    Exec.Add("SET BLOBFILE 'Result.LOB'", stSetBlobFile, "Result.LOB");
    // A reference gives a hex offset, then a hex length, into the blob file: offset 0x0A is 10 and
    // length 3 picks bytes 10 to 12 of "0123456789ABCDEFGHIJ", that is "ABC".
    Exec.Add("INSERT INTO B (ID, DATA) VALUES (1, :H0000000A_00000003)", stInsert, "B", dboTable, odbInsert);
    // A lower-case prefix and lower-case hex resolve the same way, and offset 0 with length 0
    // gives an empty value.
    Exec.Add("INSERT INTO B (ID, DATA, T) VALUES (2, :h0000000a_00000003, :H00000000_00000000)", stInsert, "B");
    // Offset 0x14 is 20, just past the known bytes, and length 0x280000 takes the whole pattern to
    // the end of the file.
    Exec.Add("INSERT INTO B (ID, DATA) VALUES (3, :H00000014_00280000)", stInsert, "B");  // 2.5 MiB
    Exec.Add("INSERT INTO B (ID, T) VALUES (4, :HOST)", stInsert, "B");
    Exec.Add("INSERT INTO B (ID, T) VALUES (5, :H0000000A_0000000)", stInsert, "B");  // 17 characters: not a reference
    EXPECT_TRUE(Exec.ExecuteScript()) << (Rec.Errors.empty() ? "" : Rec.Errors[0]);
    // SET BLOBFILE resolved 'Result.LOB' against the directory of ScriptFileName.
    EXPECT_EQ(Exec.BlobFileName, file.Path());
    const std::string db = DbName();
    EXPECT_EQ(Scalar(db, "SELECT DATA FROM B WHERE ID = 1"), "ABC");
    EXPECT_EQ(Scalar(db, "SELECT DATA FROM B WHERE ID = 2"), "ABC");
    EXPECT_EQ(Scalar(db, "SELECT T FROM B WHERE ID = 2"), "") << "a length of 0 is an empty value, not null";
    // substr(20) is exactly the 2621440 pattern bytes, so a chunk read out of place or dropped
    // would change the value.
    EXPECT_EQ(Scalar(db, "SELECT DATA FROM B WHERE ID = 3"), file.Bytes.substr(20));
    EXPECT_EQ(Scalar(db, "SELECT T FROM B WHERE ID = 4"), "from the host");
    EXPECT_EQ(Scalar(db, "SELECT T FROM B WHERE ID = 5"), std::nullopt);

}

// Row 1's blob must still read "keep" after the failing update, while the insert's reference,
// filled by the host, needs no blob file.
TEST_F(IBSQLExecTest, ABlobReferenceWithoutBlobFileFailsUnlessTheHostGivesItAValue) {
    // A null in place of the value would overwrite the target's blob.
    Db.Execute("CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, DATA BLOB SUB_TYPE 0)");
    Db.Execute("INSERT INTO B VALUES (1, 'keep')");
    BlobFile file;
    Exec.OnGetParamValue = [](TObject*, TQORParam* p) {
        // The host gives a value for this one reference only; the update's reference gets none.
        if (p->Name() == "H00000000_00000004") p->SetAsString("host");
    };
    const std::string update = "UPDATE B SET DATA = :H0000000A_00000003 WHERE ID = 1";
    const std::string insert = "INSERT INTO B VALUES (2, :H00000000_00000004)";
    const std::string noBlobFile = "No BlobFile open for parameter H0000000A_00000003.";
    struct Case {
        const char* what;
        std::string scriptFileName;  // empty: no SET BLOBFILE
        Lines errors;
    } cases[] = {
        {"no SET BLOBFILE", "", {noBlobFile}},
        {"a failed SET BLOBFILE", file.Dir + "/Result.SQL", {"BlobFile not found: " + file.Dir + "/Missing.LOB", noBlobFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec.Clear();
        Rec.Errors.clear();
        // Removes the row the previous case inserted, since ID is a primary key and the insert
        // would otherwise fail on it.
        Db.Execute("DELETE FROM B WHERE ID = 2");
        Exec.ScriptFileName = c.scriptFileName;
        // In the second case the SET BLOBFILE fails first with its own error, and the update then
        // fails as in the first case: two errors, in that order.
        if (!c.scriptFileName.empty()) Exec.Add("SET BLOBFILE 'Missing.LOB'", stSetBlobFile, "Missing.LOB");
        Exec.Add(update, stUpdate, "B", dboTable, odbUpdate);
        Exec.Add(insert, stInsert, "B", dboTable, odbInsert);
        EXPECT_FALSE(Exec.ExecuteScript());
        EXPECT_EQ(Rec.Errors, c.errors);
        // Each error line counts once: one in the first case, two in the second.
        EXPECT_EQ(Exec.Errors, static_cast<int>(c.errors.size()));
        EXPECT_EQ(Scalar(DbName(), "SELECT DATA FROM B WHERE ID = 1"), "keep");
        // The insert succeeds in both cases with the host's value, so only the update is refused.
        EXPECT_EQ(Scalar(DbName(), "SELECT DATA FROM B WHERE ID = 2"), "host");
    }
}

// Each case fails exactly one statement: the SET BLOBFILE itself in the first two, the insert in
// the third.
TEST_F(IBSQLExecTest, BlobFileErrors) {
    Db.Execute("CREATE TABLE B (ID INTEGER, DATA BLOB SUB_TYPE 0)");
    BlobFile file;
    struct Case {
        const char* what;
        std::string scriptFileName;
        std::string blobFile;
        std::string insert;
        std::string error;
    } cases[] = {
        {"no script file to locate it", "", "Result.LOB", "", "ScriptFileName not specified (for BlobFile)."},
        {"missing file", file.Dir + "/Result.SQL", "Missing.LOB", "", "BlobFile not found: " + file.Dir + "/Missing.LOB"},
        {"value beyond the end", "", file.Path(), "INSERT INTO B VALUES (1, :H00280000_00000100)",
         "BlobFile read error: 256 bytes at offset 2621440 of " + file.Path() + "."},
    };
    // In the third case an absolute SET BLOBFILE path needs no script file, and H00280000_00000100
    // asks for 0x100 = 256 bytes at offset 0x280000 = 2621440, but the file ends at 2621460,
    // leaving only 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec.Clear();
        Rec.Errors.clear();
        Exec.ScriptFileName = c.scriptFileName;
        // Both the statement's text and its name carry the file name given by the case.
        Exec.Add("SET BLOBFILE '" + c.blobFile + "'", stSetBlobFile, c.blobFile);
        if (!c.insert.empty()) Exec.Add(c.insert, stInsert, "B", dboTable, odbInsert);
        EXPECT_FALSE(Exec.ExecuteScript());
        EXPECT_EQ(Rec.Errors, Lines{c.error});
        EXPECT_EQ(Exec.Errors, 1);
        // The error is kept on the statement that failed, which is the last one in the list in
        // every case.
        EXPECT_EQ(Exec.Statement(Exec.StatementsCount() - 1)->ErrMsg, c.error);
    }
    // No case leaves a row: the only insert fails on its read.
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM B"), 0);
}

// CONNECT and RECONNECT attach with the connection's own attachment settings; the database, user
// and password named in the statement only appear, masked, in the log.
TEST_F(IBSQLExecTest, ConnectReattachesWithTheHostsSettingsAndLeavesThemAsTheyAre) {
    ScratchDatabase other;
    const std::string target = DbName();
    const std::string name = other.ConnectionString();
    const auto& credentials = TestCredentials();
    // Quoted for Firebird with single quotes, so once masked the user appears in the log as
    // '<user>'.
    const std::string user = qorQuotedStr(credentials.user, dbInterBase);
    // Copied so the end of the first part can check that no CONNECT changed the attachment's
    // parameters.
    const std::vector<std::string> hostParams = Attachment->Params;
    Exec.Add("SET NAMES win1252", stSetNames, "win1252");  // an option of the executor, no log line
    // A wrong password in the statement: the attachment object's settings attach.
    Exec.Add("CONNECT " + qorQuotedStr(target, dbInterBase) + " USER " + user + " PASSWORD 'Wr0ng''pw'", stConnect);
    Exec.Add("CREATE TABLE IN_TARGET (ID INTEGER)", stStatement, "IN_TARGET", dboTable, odbCreate);
    // Another database and no password: still the target, and a warning says so.
    Exec.Add("CONNECT " + qorQuotedStr(name, dbInterBase) + " USER " + user, stConnect);
    // RECONNECT re-attaches the same database and logs "ReConnect..." after its own caption.
    Exec.Add("RECONNECT", stReconnect);
    Exec.Add("INSERT INTO IN_TARGET VALUES (1)", stInsert, "IN_TARGET", dboTable, odbInsert);

    EXPECT_TRUE(Exec.ExecuteScript()) << (Rec.Errors.empty() ? "" : Rec.Errors[0]);
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...",
                              "< Exec SQL >: CONNECT '" + target + "' USER '<user>' PASSWORD '********'",
                              "Connect: \"" + target + "\"", "Dialect: 3. DBCharSet: UTF8.",
                              "< Exec SQL >: IN_TARGET: create", "< Exec SQL >: CONNECT '" + name + "' USER '<user>'",
                              "Connect: \"" + target + "\"", "Dialect: 3. DBCharSet: UTF8.",
                              "Warning: CONNECT names \"" + name + "\": the connection's own attachment settings apply.",
                              "< Exec SQL >: RECONNECT", "ReConnect...", "< Exec SQL >: IN_TARGET: insert",
                              "< Script executed succesfully! >"}));
    EXPECT_TRUE(Rec.Errors.empty());
    // SET NAMES, written in lower case, ends up upper case as the executor's character set, while
    // the attached database still reports UTF8 in the log.
    EXPECT_EQ(Exec.IBServerOptions.DBCharSet(), "WIN1252");
    EXPECT_EQ(Count(target, "SELECT COUNT(*) FROM IN_TARGET"), 1);
    // The table went to the target even after the CONNECT that named the other database.
    EXPECT_EQ(Count(name, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'IN_TARGET'"), 0);
    EXPECT_FALSE(Connection.Connected()) << "the run attached it, so the run detaches it";
    EXPECT_EQ(Attachment->DatabaseName, target);
    EXPECT_TRUE(Attachment->Params == hostParams) << "the host's password, user and role are kept";

    // When the host's settings do not attach, the statement's password does not help: the
    // failure is reported with the client's text and counted once; the next statement finds the
    // connection detached.
    Exec.Clear();
    Rec.Log.clear();
    // Breaks the attachment's own password, while the statement below carries the right one.
    Attachment->SetParamValue("password", "Wr0ng'pw");
    Exec.Add("CONNECT " + qorQuotedStr(target, dbInterBase) + " USER " + user + " PASSWORD " +
                 qorQuotedStr(credentials.password, dbInterBase),
             stConnect);
    Exec.Add("CREATE TABLE T2 (ID INTEGER)", stStatement, "T2", dboTable, odbCreate);
    EXPECT_FALSE(Exec.ExecuteScript());
    // Two errors: the failed CONNECT with the client's text, and the CREATE TABLE that then finds
    // no attached connection.
    EXPECT_EQ(Exec.Errors, 2);
    ASSERT_EQ(Rec.Errors.size(), 2u);
    EXPECT_NE(Rec.Errors[0].find("password"), std::string::npos) << Rec.Errors[0];
    EXPECT_EQ(Rec.Errors[1], "Disconnected from database...");
    // The failed CONNECT did not replace the host's password with the statement's.
    EXPECT_EQ(Attachment->ParamValue("password"), "Wr0ng'pw");

    // Connecting and disconnecting on the host's request.
    Rec.Log.clear();
    Rec.Errors.clear();
    // Restores the working parameters before the host attaches directly.
    Attachment->Params = hostParams;
    // ConnectToDatabase and DisconnectFromDatabase log one line each and raise no error.
    Exec.ConnectToDatabase();
    EXPECT_TRUE(Connection.Connected());
    Exec.DisconnectFromDatabase();
    EXPECT_FALSE(Connection.Connected());
    EXPECT_EQ(Rec.Log, (Lines{"Connect: \"" + target + "\"", "Disconnect: \"" + target + "\""}));
    EXPECT_TRUE(Rec.Errors.empty());
}

TEST_F(IBSQLExecTest, CreateDatabaseCreatesWhatTheStatementNamesAndAttachesToIt) {
    const std::string name = "127.0.0.1:" + UniqueScratchPath("created");
    // Drops the created database whenever the test function returns; the catch covers a creation
    // that failed and left nothing to attach to, since an exception must not escape a destructor.
    struct DropAtEnd {
        std::string name;
        ~DropAtEnd() {
            try {
                auto db = NewAttachment(name, "");
                db->Open();
                db->DropDatabase();
            } catch (const std::exception&) {
                // never created
            }
        }
    } drop{name};
    const auto& credentials = TestCredentials();
    // The clauses after the line break, page size, character set and collation, are checked below
    // against the created database.
    Exec.Add("CREATE DATABASE " + qorQuotedStr(name, dbInterBase) + " USER " +
                 qorQuotedStr(credentials.user, dbInterBase) + " PASSWORD " +
                 qorQuotedStr(credentials.password, dbInterBase) +
                 "\r\nPAGE_SIZE = 4096 DEFAULT CHARACTER SET WIN1252 COLLATION PXW_CSY",
             stCreateDb);
    Exec.Add("CREATE TABLE NEWT (S VARCHAR(5))", stStatement, "NEWT", dboTable, odbCreate);
    // The host's attachment settings are the host's: the run creates and fills the new database,
    // then attaches the host's database again, as it found it.
    const std::vector<std::string> hostParams = Attachment->Params;
    // Attached before the run, so the run is expected to leave it attached, back on the host's
    // database.
    Connection.SetConnected(true);

    EXPECT_TRUE(Exec.ExecuteScript()) << (Rec.Errors.empty() ? "" : Rec.Errors[0]);
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...",
                              "< Exec SQL >: CREATE DATABASE '" + name + "' USER '<user>' PASSWORD '********'",
                              "< Exec SQL >: NEWT: create", "< Script executed succesfully! >"}));
    EXPECT_EQ(Scalar(name, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "WIN1252");
    // MON$PAGE_SIZE reports the page size that the CREATE DATABASE requested.
    EXPECT_EQ(Scalar(name, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "4096");
    EXPECT_EQ(Count(name, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEWT'"), 1);
    // The CREATE TABLE after CREATE DATABASE went to the new database, not to the host's.
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEWT'"), 0);
    EXPECT_EQ(Attachment->DatabaseName, DbName());
    EXPECT_TRUE(Attachment->Params == hostParams);
    EXPECT_TRUE(Connection.Connected());
    EXPECT_EQ(Connection.ConnectionOptions().DatabaseName, DbName());
    // The connection's options again describe the host's database, with its UTF8 character set,
    // not the WIN1252 of the created one.
    EXPECT_EQ(Connection.IBServerOptions().DBCharSet(), "UTF8");
    Connection.SetConnected(false);

    // A clause the connection cannot send fails the statement instead of being dropped; the error
    // does not quote the statement (an unquoted password would show).
    const std::string path = UniqueScratchPath("refused");
    // Both clauses are refused with one fixed text that quotes no statement; the created path
    // never appears on disk.
    for (const std::string clause : {" LENGTH 100", " PASSWORD secret"}) {
        Exec.Clear();
        Rec.Errors.clear();
        Exec.Add("CREATE DATABASE '127.0.0.1:" + path + "'" + clause, stCreateDb);
        EXPECT_FALSE(Exec.ExecuteScript());
        EXPECT_EQ(Rec.Errors, Lines{"Unknown token in DB-declaration."});
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The four CONNECT forms carry the password differently: in double quotes, after an equals sign,
// after comments between keyword and value, and as a bare user and password with no keywords.
TEST_F(IBSQLExecTest, PasswordsStayHiddenInEveryFormInTheFullLogErrorsAndScript) {
    const auto& credentials = TestCredentials();
    const std::string& password = credentials.password;
    const std::string target = qorQuotedStr(DbName(), dbInterBase);
    const std::string user = qorQuotedStr(credentials.user, dbInterBase);
    const std::string quoted = qorQuotedStr(password, dbInterBase);
    // Builds the password as a double-quoted token, doubling each embedded quote: a password ab"c
    // becomes "ab""c".
    std::string doubleQuoted = "\"";
    for (char c : password) doubleQuoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    doubleQuoted += "\"";
    // The server's error names the file to create, and so the password in its name.
    const std::string missing = "127.0.0.1:" + UniqueScratchPath("missing") + "/" + password + ".fdb";
    const std::pair<TStatType, std::string> statements[] = {
        {stConnect, "CONNECT " + target + " USER " + user + " PASSWORD " + doubleQuoted},
        {stConnect, "CONNECT " + target + " USER " + user + " PASSWORD=" + quoted},
        {stConnect, "CONNECT " + target + " USER " + user + " PASSWORD /* the secret: */\r\n-- below\r\n" + quoted},
        {stConnect, "CONNECT " + target + "\r\n" + user + " " + quoted},
        {stCreateDb, "CREATE DATABASE " + qorQuotedStr(missing, dbInterBase) + " USER " + user + " PASSWORD " + quoted},
        {stCreateDb, "CREATE DATABASE 'none.fdb' PASSWORD = " + quoted},
    };
    for (const auto& [typ, text] : statements) Exec.Add(text, typ);
    Exec.SetShowFullLog(true);

    EXPECT_FALSE(Exec.ExecuteScript());
    // The four CONNECTs succeed with the attachment's own settings; only the two CREATE DATABASE
    // statements count as errors.
    EXPECT_EQ(Exec.Errors, 2) << "the two CREATE DATABASE statements fail";
    EXPECT_FALSE(Rec.PasswordSeen) << "a full log line or an error text held the password";
    // The server's error for the missing path is expected back with qorPasswordPlaceholder where
    // the password stood in the file name.
    const bool missingNamed = std::any_of(Rec.Errors.begin(), Rec.Errors.end(), [](const std::string& e) {
        return e.find("missing") != std::string::npos && e.find(qorPasswordPlaceholder) != std::string::npos;
    });
    EXPECT_TRUE(missingNamed) << "the file name in the server's error shows the placeholder";
    // Failure messages are masked too, so a failing expectation below never prints the password.
    auto shown = [](const std::string& aText) { return Recorder().Mask(aText); };
    // The stored messages and every statement's error text are checked raw, not only what passed
    // through the recorder.
    for (const auto& message : Exec.MsgManager().Messages())
        EXPECT_EQ(message->Msg.find(password), std::string::npos) << shown(message->Msg);
    for (int i = 0; i < Exec.StatementsCount(); ++i)
        EXPECT_EQ(Exec.Statement(i)->ErrMsg.find(password), std::string::npos) << shown(Exec.Statement(i)->ErrMsg);

    // Captions and the rendered script hide the password clause (the file name above is only a
    // way to make the server quote the password).
    Exec.Delete(4);
    std::vector<std::string> script;
    Exec.GetScript(script, false);
    for (const std::string& line : script) EXPECT_EQ(line.find(password), std::string::npos) << shown(line);
    for (int i = 0; i < Exec.StatementsCount(); ++i) {
        const TStatement& st = *Exec.Statement(i);
        EXPECT_EQ(st.Caption().find(password), std::string::npos) << shown(st.Caption());
        // Only the text to execute keeps the password; captions and the rendered script hide it.
        EXPECT_NE(st.TextStr().find(password), std::string::npos) << "the statement keeps it for execution";
    }
}

// In full log mode each CRLF-separated line of a text is its own log line after a bare "< Exec SQL
// >:", and a description's text is logged once more after "< Update Description >:".
TEST_F(IBSQLExecTest, TheFullLogWritesOneLinePerTextLine) {
    Exec.SetShowFullLog(true);
    Exec.IBServerOptions.IBCompareOptions.UpdateDescriptionMode = udComment;
    Exec.Add("CREATE TABLE T (\r\n  ID INTEGER\r\n)", stStatement, "T", dboTable, odbCreate);
    Exec.AddDescription("COMMENT ON TABLE T IS\r\n'two lines'", "T", dboTable, "", "two lines");
    EXPECT_TRUE(Exec.ExecuteScript()) << (Rec.Errors.empty() ? "" : Rec.Errors[0]);
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >:", "CREATE TABLE T (", "  ID INTEGER", ")",
                              "< Exec SQL >:", "COMMENT ON TABLE T IS", "'two lines'", "< Update Description >:",
                              "COMMENT ON TABLE T IS", "'two lines'", "< Script executed succesfully! >"}));
}

// Only what the executor runs is logged as executed: a SELECT and the SET statements that only
// isql acts on are logged as skipped with their first line and counted; a comment is no statement.
TEST_F(IBSQLExecTest, StatementsTheExecutorDoesNotRunAreLoggedAsSkipped) {
    // The comment sits in the list but yields no log line, neither as executed nor as skipped.
    Exec.AddComment("/* a group */");
    Exec.Add("SELECT COUNT(*)\r\nFROM RDB$DATABASE", stSelect);
    Exec.Add("SET TRANSACTION", stSet);
    Exec.Add("CREATE TABLE RUN (ID INTEGER)", stStatement, "RUN", dboTable, odbCreate);
    for (const bool fullLog : {false, true}) {
        SCOPED_TRACE(fullLog ? "full log" : "captions");
        Rec.Log.clear();
        Exec.SetShowFullLog(fullLog);
        // The result is not checked: the second pass finds RUN already created by the first and
        // fails on it.
        Exec.ExecuteScript();
        ASSERT_GE(Rec.Log.size(), 3u);
        EXPECT_EQ(Lines(Rec.Log.begin() + 1, Rec.Log.begin() + 3),
                  (Lines{"< Skipping statement >: SELECT COUNT(*)", "< Skipping statement >: SET TRANSACTION"}));
        // Exactly 2 in each pass, so the count does not carry over between runs.
        EXPECT_EQ(Exec.Skipped, 2);
        for (const std::string& line : Rec.Log) EXPECT_EQ(line.find("a group"), std::string::npos) << line;
    }
}

TEST_F(IBSQLExecTest, ExecuteStatementRunsOneStatementOnItsOwnAndARunSkipsIt) {
    // Attached by the test, so neither ExecuteStatement nor the later runs are expected to detach
    // it.
    Connection.SetConnected(true);
    TStatement* good = Exec.Add("CREATE TABLE ONE (ID INTEGER)", stStatement, "ONE", dboTable, odbCreate);
    TStatement* bad = Exec.Add("CREATE TABLE ONE (ID INTEGER)", stStatement, "ONE", dboTable, odbCreate);
    TStatement* comment = Exec.AddComment("/* nothing to run */");

    // A statement that succeeds on its own is committed and marked Disabled, so later runs skip
    // it.
    EXPECT_TRUE(Exec.ExecuteStatement(good));
    EXPECT_TRUE(good->Disabled);
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ONE'"), 1) << "committed";
    // The duplicate fails, stays enabled and counts one error, and its ErrMsg is the reported
    // text.
    EXPECT_FALSE(Exec.ExecuteStatement(bad));
    EXPECT_FALSE(bad->Disabled);
    EXPECT_EQ(Exec.Errors, 1);
    ASSERT_EQ(Rec.Errors.size(), 1u);
    EXPECT_EQ(bad->ErrMsg, Rec.Errors[0]);
    // A comment succeeds without a log line; a null statement just returns false.
    EXPECT_TRUE(Exec.ExecuteStatement(comment));
    EXPECT_FALSE(Exec.ExecuteStatement(nullptr));
    // Single statements log only their captions, without the opening and closing lines of a run.
    EXPECT_EQ(Rec.Log, (Lines{"< Exec SQL >: ONE: create", "< Exec SQL >: ONE: create"}));
    EXPECT_TRUE(Connection.InTransaction()) << "a new transaction follows each statement";

    struct Case {
        bool fullLog;
        Lines log;
    } cases[] = {
        {false,
         {"Updating target database...", "< Skipping statement >: ONE: create", "< Exec SQL >: ONE: create",
          "< Script executed: 1 errors... >"}},
        {true,
         {"Updating target database...", "< Skipping statement >:", "// CREATE TABLE ONE (ID INTEGER)",
          "< Exec SQL >:", "CREATE TABLE ONE (ID INTEGER)", "< Script executed: 1 errors... >"}},
    };
    // Each run skips the disabled first statement and executes the second, which fails again
    // because ONE exists; in full log mode the skipped text is shown with a "// " prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullLog ? "full log" : "captions");
        Rec.Log.clear();
        Exec.SetShowFullLog(c.fullLog);
        EXPECT_FALSE(Exec.ExecuteScript());
        EXPECT_EQ(Rec.Log, c.log);
        EXPECT_TRUE(good->Disabled) << "a run leaves the flags as they are";
        EXPECT_TRUE(Connection.Connected()) << "it was attached before the run";
    }
}

namespace {
// Leaves no host handler and no stop request behind.
struct HostHooksReset {
    // Both hooks are global, so resetting them in a destructor keeps them from reaching later
    // tests even when an assertion returns early.
    ~HostHooksReset() {
        qorSetStopRequest(false);
        qorSetProcessMessagesHandler(nullptr);
    }
};
}  // namespace

TEST_F(IBSQLExecTest, TheHostGetsATurnAfterEveryStatementAndMayStopTheRun) {
    HostHooksReset reset;
    int turns = 0;
    // The handler is called once after each statement; on the second call it asks to stop, so S3
    // never runs.
    qorSetProcessMessagesHandler([&] {
        if (++turns == 2) qorSetStopRequest(true);
    });
    for (const char* table : {"S1", "S2", "S3"})
        Exec.Add(std::string("CREATE TABLE ") + table + " (ID INTEGER)", stStatement, table, dboTable, odbCreate);

    // A stop makes the run return false without counting an error, and the run still detaches the
    // connection it attached.
    EXPECT_FALSE(Exec.ExecuteScript());
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(Exec.Errors, 0);
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >: S1: create", "< Exec SQL >: S2: create",
                              "< Stopped on request! >"}));
    // S1 and S2 stay: 2 of the 3 tables.
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('S1', 'S2', 'S3')"), 2);
    EXPECT_FALSE(Connection.Connected());
}

TEST_F(IBSQLExecTest, ARunStartedFromTheHostsTurnIsRefusedAndTheRunningOneGoesOn) {
    HostHooksReset reset;
    std::vector<bool> inner;
    bool entered = false;
    // The flag lets only the first turn try to start runs, so the nested calls cannot re-enter
    // this branch.
    qorSetProcessMessagesHandler([&] {
        if (entered) return;
        entered = true;
        // Both calls come while the outer run is executing and are refused with the same text:
        // ExecuteStatement as well as ExecuteScript.
        inner.push_back(Exec.ExecuteScript());
        inner.push_back(Exec.ExecuteStatement(Exec.Statement(2)));
    });
    for (const char* table : {"R1", "R2", "R3"})
        Exec.Add(std::string("CREATE TABLE ") + table + " (ID INTEGER)", stStatement, table, dboTable, odbCreate);

    EXPECT_TRUE(Exec.ExecuteScript());
    EXPECT_EQ(inner, (std::vector<bool>{false, false}));
    const std::string refused = "TIBSQLExec(Exec): A script is being executed already.";
    EXPECT_EQ(Rec.Errors, (Lines{refused, refused}));
    // The outer run goes on and succeeds; R3 is created by that run, not by the refused
    // ExecuteStatement, which is why Statement 2 stays enabled.
    EXPECT_EQ(Exec.Errors, 0) << "the refusals count in neither run";
    EXPECT_TRUE(Exec.Statement(0)->ErrMsg.empty());
    EXPECT_EQ(Rec.Log, (Lines{"Updating target database...", "< Exec SQL >: R1: create", "< Exec SQL >: R2: create",
                              "< Exec SQL >: R3: create", "< Script executed succesfully! >"}));
    EXPECT_EQ(Count(DbName(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('R1', 'R2', 'R3')"), 3);
    EXPECT_FALSE(Exec.Statement(2)->Disabled);
}

TEST(IBSQLExecAloneTest, AConnectionWithoutQueriesIsReportedAsSuch) {
    TQORCustomConnection connection;  // the base connection creates no query
    TIBSQLExec exec;
    exec.Name = "Exec";
    exec.SetQORConnection(&connection);
    Recorder rec;
    rec.Attach(exec);
    TStatement* st = exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);
    exec.Add("CREATE TABLE U (ID INTEGER)", stStatement, "U", dboTable, odbCreate);
    // The run and the single statement both fail with the same text, one line per call and two
    // counted errors in all; the first statement keeps the text as its ErrMsg.
    EXPECT_FALSE(exec.ExecuteScript());
    EXPECT_FALSE(exec.ExecuteStatement(st));
    const std::string text = "TIBSQLExec(Exec): The connection gives no query.";
    EXPECT_EQ(rec.Errors, (Lines{text, text}));
    EXPECT_EQ(exec.Errors, 2);
    EXPECT_EQ(st->ErrMsg, text);
}

TEST(IBSQLExecAloneTest, AConnectionDestroyedDuringTheHostTurnIsForgotten) {
    HostHooksReset reset;
    ScratchDatabase db;
    auto attachment = NewAttachment(db.ConnectionString());
    // Held by a unique_ptr so the host's turn can destroy it in the middle of a run.
    auto connection = std::make_unique<TQORConnectionIBX>();
    connection->SetDatabase(attachment.get());
    TIBSQLExec exec;
    exec.Name = "Exec";
    exec.SetQORConnection(connection.get());
    Recorder rec;
    rec.Attach(exec);
    // After the first statement the host's turn destroys the connection; the executor is expected
    // to drop its pointer and fail the second statement as if no connection had been set.
    qorSetProcessMessagesHandler([&] { connection.reset(); });
    exec.Add("CREATE TABLE T1 (ID INTEGER)", stStatement, "T1", dboTable, odbCreate);
    exec.Add("CREATE TABLE T2 (ID INTEGER)", stStatement, "T2", dboTable, odbCreate);

    EXPECT_FALSE(exec.ExecuteScript());
    EXPECT_EQ(exec.QORConnection(), nullptr);
    EXPECT_EQ(rec.Errors, Lines{"TIBSQLExec(Exec): Connection property not assigned."});
    EXPECT_EQ(exec.Statement(1)->ErrMsg, rec.Errors[0]);
    // The attachment outlives the destroyed connection; it is closed here before T1 is read
    // through a fresh attachment.
    attachment->Close();
    // T1 was committed before the connection was destroyed.
    EXPECT_EQ(Count(db.ConnectionString(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T1'"), 1);
}

TEST(IBSQLExecAloneTest, InADatabaseWithoutCharacterSetMetadataTextAndDataBytesArriveUnchanged) {
    // The catalogue stores metadata text in UTF8; the bytes of a NONE column are whatever they are.
    ScratchDatabase db("");
    auto attachment = NewAttachment(db.ConnectionString(), "");
    TQORConnectionIBX connection;
    connection.SetDatabase(attachment.get());
    TIBSQLExec exec;
    Lines errors;
    exec.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    exec.SetQORConnection(&connection);
    // The default literal goes into catalogue text, which is expected back byte for byte.
    exec.Add("CREATE TABLE N (ID INTEGER, S VARCHAR(10) DEFAULT '\xC3\xA9')", stStatement, "N", dboTable, odbCreate);
    exec.Add("INSERT INTO N (ID, S) VALUES (1, 'x\xE9y')", stInsert, "N", dboTable, odbInsert);  // not UTF8
    exec.Add("COMMENT ON TABLE N IS '\xC3\xA9t\xC3\xA9'", stStatement, "N", dboTable, odbAlter);
    // Row 2 takes the column default, so its value is the default literal's bytes.
    exec.Add("INSERT INTO N (ID) VALUES (2)", stInsert, "N", dboTable, odbInsert);

    EXPECT_TRUE(exec.ExecuteScript());
    EXPECT_EQ(errors, Lines{});
    const std::string name = db.ConnectionString();
    EXPECT_EQ(Scalar(name, "SELECT CAST(RDB$DEFAULT_SOURCE AS VARCHAR(20)) FROM RDB$RELATION_FIELDS "
                           "WHERE RDB$RELATION_NAME = 'N' AND RDB$FIELD_NAME = 'S'"),
              "DEFAULT '\xC3\xA9'");
    EXPECT_EQ(Scalar(name, "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(20)) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'N'"),
              "\xC3\xA9t\xC3\xA9");
    // The comparison is on octets, so no character set conversion can hide a changed byte.
    EXPECT_EQ(Count(name, "SELECT COUNT(*) FROM N WHERE ID = 1 AND CAST(S AS VARCHAR(10) CHARACTER SET OCTETS) = x'78E979'"),
              1);
    EXPECT_EQ(Count(name, "SELECT OCTET_LENGTH(S) FROM N WHERE ID = 2"), 2) << "the default's two bytes";
}

// ---- loading a script file

TEST_F(IBSQLExecTest, EveryStatementOfALoadedScriptReachesTheServer) {
    // The statements the script parser only reads (grants, comments, index switches, procedure
    // calls, commits) are executed as written, next to those it names.
    Db.Execute("CREATE ROLE R_READER");
    // The blob file's directory also holds update.sql, so the script's relative SET BLOBFILE
    // resolves next to it.
    BlobFile blobs;
    const std::string script = blobs.Dir + "/update.sql";
    // Binary mode keeps the CRLF line ends exactly as written.
    std::ofstream(script, std::ios::binary) << "SET SQL DIALECT 3;\r\n"
        "SET NAMES UTF8;\r\n"
        "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), DATA BLOB SUB_TYPE 0);\r\n"
        "CREATE INDEX IX_T_NAME ON T (NAME);\r\n"
        "CREATE GENERATOR G;\r\n"
        "SET TERM ^ ;\r\n"
        "CREATE PROCEDURE P_ADD (A INTEGER) AS BEGIN INSERT INTO T (ID) VALUES (:A); END^\r\n"
        "SET TERM ; ^\r\n"
        "GRANT SELECT ON T TO R_READER;\r\n"
        "GRANT UPDATE (NAME) ON T TO PUBLIC;\r\n"
        "REVOKE UPDATE (NAME) ON T FROM PUBLIC;\r\n"
        "GRANT R_READER TO USER ANNE;\r\n"
        "COMMENT ON TABLE T IS 'the table';\r\n"
        "COMMENT ON COLUMN T.NAME IS 'its name';\r\n"
        "ALTER INDEX IX_T_NAME INACTIVE;\r\n"
        "SET GENERATOR G TO 41;\r\n"
        "EXECUTE PROCEDURE P_ADD 7;\r\n"
        "SET TERM ^ ;\r\n"
        "EXECUTE BLOCK AS BEGIN INSERT INTO T (ID) VALUES (8); END^\r\n"
        "SET TERM ; ^\r\n"
        "SET BLOBFILE 'Result.LOB';\r\n"
        "INSERT INTO T (ID, DATA) VALUES (9, :H0000000A_00000003);\r\n"
        "COMMIT WORK;\r\n";
    Exec.LoadFromFile(script);
    // gtest builds the streamed message only on failure, so front() is read only when there is an
    // error line.
    EXPECT_TRUE(Rec.Errors.empty()) << Rec.Errors.front();
    EXPECT_FALSE(Exec.MsgManager().IsErr());
    // Loading applies SET SQL DIALECT and SET NAMES to the executor's own options.
    EXPECT_EQ(Exec.IBServerOptions.SQLDialect, 3);
    EXPECT_EQ(Exec.IBServerOptions.DBCharSet(), "UTF8");
    // ASSERT, since the catalogue checks below mean nothing after a failed run.
    ASSERT_TRUE(Exec.ExecuteScript()) << (Rec.Errors.empty() ? "" : Rec.Errors[0]);

    const std::string db = DbName();
    // Each case pairs a statement of the script with a catalogue query and the text Scalar must
    // return: the REVOKE leaves PUBLIC no row on T, and the role grant is stored with the role's
    // name in RDB$RELATION_NAME.
    struct Case {
        const char* statement;
        std::string query;
        std::string expected;
    } cases[] = {
        {"GRANT SELECT", "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'R_READER' AND RDB$PRIVILEGE = 'S'", "1"},
        {"REVOKE", "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME = 'T'", "0"},
        {"GRANT role", "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'ANNE' AND RDB$RELATION_NAME = 'R_READER'", "1"},
        {"COMMENT ON TABLE", "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'", "the table"},
        {"COMMENT ON COLUMN", "SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'NAME'", "its name"},
        {"ALTER INDEX", "SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_T_NAME'", "1"},
        {"SET GENERATOR", "SELECT GEN_ID(G, 0) FROM RDB$DATABASE", "41"},
        {"EXECUTE PROCEDURE", "SELECT COUNT(*) FROM T WHERE ID = 7", "1"},
        {"EXECUTE BLOCK", "SELECT COUNT(*) FROM T WHERE ID = 8", "1"},
        {"INSERT with a blob reference", "SELECT DATA FROM T WHERE ID = 9", "ABC"},
    };
    for (const Case& c : cases) EXPECT_EQ(Scalar(db, c.query), c.expected) << c.statement;
}

TEST_F(IBSQLExecTest, LoadingReplacesTheListAndKeepsWhatTheScriptSets) {
    // Set before loading, so the check after the second load shows that loading keeps it.
    Exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT = true;
    // The first load only fills the list that the second load must replace.
    Exec.LoadScript({"CREATE TABLE OLD (ID INTEGER);"});
    ASSERT_EQ(Exec.StatementsCount(), 1);
    // The third string names no table; the CONNECT line sets the executor's ConnectionOptions
    // while it is read.
    Exec.LoadScript({"CONNECT '127.0.0.1:/db/x.fdb' USER 'ANNE' ROLE 'R_ADMIN';", "CREATE TABLE A (ID INTEGER);",
                     "CREATE TABLE (ID INTEGER);", "GRANT SELECT ON A TO PUBLIC;"});
    EXPECT_EQ(Exec.ConnectionOptions.DatabaseName, "127.0.0.1:/db/x.fdb");
    EXPECT_EQ(Exec.ConnectionOptions.UserName, "ANNE");
    EXPECT_EQ(Exec.ConnectionOptions.RoleName, "R_ADMIN");
    EXPECT_TRUE(Exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT) << "the host's compare options stay";
    EXPECT_EQ(Exec.IBServerOptions.SQLDialect, 3) << "no SET SQL DIALECT: the executor's dialect stays";
    // A syntax error is reported and kept; the statements around it stay in the list.
    EXPECT_TRUE(Exec.MsgManager().IsErr());
    ASSERT_FALSE(Rec.Errors.empty());
    // Line:3 is the third string given, the faulty CREATE TABLE.
    EXPECT_NE(Rec.Errors[0].find("Line:3"), std::string::npos) << Rec.Errors[0];
    Lines texts;
    for (int i = 0; i < Exec.StatementsCount(); ++i) texts.push_back(qorTrim(Exec.Statement(i)->TextStr()));
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // CONNECT.
    EXPECT_EQ(texts.front().rfind("CONNECT", 0), 0u);
    EXPECT_EQ(texts[1], "CREATE TABLE A (ID INTEGER)");
    EXPECT_EQ(texts.back(), "GRANT SELECT ON A TO PUBLIC");
    // No copy of OLD is left: the second load replaced the list instead of appending to it.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CREATE TABLE OLD (ID INTEGER)"), 0);
}

TEST_F(IBSQLExecTest, EveryStatementKindIsqlAcceptsIsExecutedOrNamedByItsLine) {
    // One script with the statement kinds isql runs: each must reach the server as written.
    const std::string script = "SET SQL DIALECT 3;\r\n"
        "SET AUTODDL ON;\r\n"
        "SET ECHO OFF;\r\n"
        "CREATE DOMAIN D_INT AS INTEGER;\r\n"
        "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20));\r\n"
        "ALTER TABLE T ADD A INTEGER, ADD B D_INT;\r\n"
        "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID);\r\n"
        "RECREATE TABLE T2 (X INTEGER);\r\n"
        "CREATE VIEW V AS SELECT ID FROM T;\r\n"
        "ALTER VIEW V AS SELECT ID, NAME FROM T;\r\n"
        "RECREATE VIEW V2 AS SELECT X FROM T2;\r\n"
        "CREATE OR ALTER VIEW V3 AS SELECT X FROM T2;\r\n"
        "CREATE SEQUENCE S;\r\n"
        "ALTER SEQUENCE S RESTART WITH 100;\r\n"
        "CREATE GENERATOR G;\r\n"
        "SET GENERATOR G TO 41;\r\n"
        "RECREATE SEQUENCE S2;\r\n"
        "CREATE INDEX IX_NAME ON T (NAME);\r\n"
        "CREATE INDEX IX_A ON T (A);\r\n"
        "ALTER INDEX IX_NAME INACTIVE;\r\n"
        "ALTER INDEX IX_A INACTIVE;\r\n"
        "ALTER INDEX IX_A ACTIVE;\r\n"
        "CREATE EXCEPTION E 'first';\r\n"
        "CREATE OR ALTER EXCEPTION E 'second';\r\n"
        "RECREATE EXCEPTION E2 'other';\r\n"
        "CREATE ROLE R;\r\n"
        "DECLARE EXTERNAL FUNCTION UDF_LOWER CSTRING(80) RETURNS CSTRING(80) FREE_IT\r\n"
        "  ENTRY_POINT 'IB_UDF_lower' MODULE_NAME 'ib_udf';\r\n"
        "SET TERM ^ ;\r\n"
        "CREATE OR ALTER PROCEDURE P (V INTEGER) AS BEGIN INSERT INTO T (ID) VALUES (:V); END^\r\n"
        "RECREATE PROCEDURE P2 AS BEGIN END^\r\n"
        "CREATE OR ALTER FUNCTION F (V INTEGER) RETURNS INTEGER AS BEGIN RETURN V + 1; END^\r\n"
        "CREATE OR ALTER TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 5; END^\r\n"
        "CREATE OR ALTER PACKAGE PK AS BEGIN FUNCTION ONE RETURNS INTEGER; END^\r\n"
        "RECREATE PACKAGE BODY PK AS BEGIN FUNCTION ONE RETURNS INTEGER AS BEGIN RETURN 1; END END^\r\n"
        "EXECUTE BLOCK AS BEGIN INSERT INTO T (ID) VALUES (8); END^\r\n"
        "SET TERM ; ^\r\n"
        "EXECUTE PROCEDURE P 7;\r\n"
        "INSERT INTO T (ID, NAME) VALUES (9, 'nine');\r\n"
        "UPDATE T SET NAME = 'eight' WHERE ID = 8;\r\n"
        "DELETE FROM T WHERE ID = 9;\r\n"
        "COMMIT;\r\n"
        "SET STATISTICS INDEX IX_A;\r\n"
        "ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252;\r\n"
        "COMMENT ON DATABASE IS 'db';\r\n"
        "COMMENT ON DOMAIN D_INT IS 'domain';\r\n"
        "COMMENT ON TABLE T IS 'table';\r\n"
        "COMMENT ON VIEW V IS 'view';\r\n"
        "COMMENT ON COLUMN T.NAME IS 'column';\r\n"
        "COMMENT ON INDEX IX_A IS 'index';\r\n"
        "COMMENT ON PROCEDURE P IS 'procedure';\r\n"
        "COMMENT ON PARAMETER P.V IS 'parameter';\r\n"
        "COMMENT ON FUNCTION F IS 'function';\r\n"
        "COMMENT ON TRIGGER TR IS 'trigger';\r\n"
        "COMMENT ON EXCEPTION E IS 'exception';\r\n"
        "COMMENT ON SEQUENCE S IS 'sequence';\r\n"
        "COMMENT ON GENERATOR G IS 'generator';\r\n"
        "COMMENT ON ROLE R IS 'role';\r\n"
        "COMMENT ON PACKAGE PK IS 'package';\r\n"
        "COMMENT ON EXTERNAL FUNCTION UDF_LOWER IS 'udf';\r\n"
        "COMMENT ON CHARACTER SET WIN1252 IS 'charset';\r\n"
        "COMMENT ON COLLATION PXW_CSY IS 'collation';\r\n"
        "GRANT SELECT ON T TO ROLE R;\r\n"
        "GRANT UPDATE (NAME, A) ON T TO PUBLIC WITH GRANT OPTION;\r\n"
        "GRANT EXECUTE ON PROCEDURE P TO USER ANNE;\r\n"
        "GRANT EXECUTE ON FUNCTION F TO PUBLIC;\r\n"
        "GRANT EXECUTE ON PACKAGE PK TO PUBLIC;\r\n"
        "GRANT USAGE ON EXCEPTION E TO PUBLIC;\r\n"
        "GRANT USAGE ON SEQUENCE S TO ROLE R;\r\n"
        "GRANT INSERT ON T TO PROCEDURE P;\r\n"
        "GRANT ALL ON T2 TO TRIGGER TR;\r\n"
        "GRANT R TO ANNE WITH ADMIN OPTION;\r\n"
        "GRANT R TO BERT;\r\n"
        "GRANT CREATE TABLE TO USER ANNE;\r\n"
        "REVOKE GRANT OPTION FOR UPDATE ON T FROM PUBLIC;\r\n"
        "REVOKE R FROM BERT;\r\n"
        "REVOKE ALL ON T2 FROM TRIGGER TR;\r\n";
    std::vector<std::string> lines;
    // Every line of the script ends with CRLF, so each find succeeds, and after the last line at
    // equals the size and the loop ends.
    for (std::size_t at = 0; at < script.size();) {
        const std::size_t end = script.find("\r\n", at);
        lines.push_back(script.substr(at, end - at));
        at = end + 2;
    }
    Exec.IBServerOptions.SQLServerVersion = st_Firebird_30;
    Exec.LoadScript(lines);
    // Joins every error line, one per line, for the messages of the two ASSERTs below.
    const auto errors = [this] {
        std::string all;
        for (const std::string& e : Rec.Errors) all += e + "\n";
        return all;
    };
    // Loading must report nothing before the run starts.
    ASSERT_TRUE(Rec.Errors.empty()) << errors();
    ASSERT_TRUE(Exec.ExecuteScript()) << errors();

    const std::string db = DbName();
    // Builds a description query; the column case passes "RDB$RELATION_NAME = 'T' AND
    // RDB$FIELD_NAME" as the column to get two conditions, giving "... WHERE RDB$RELATION_NAME =
    // 'T' AND RDB$FIELD_NAME = 'NAME'".
    const auto comment = [](const char* aTable, const char* aColumn, const char* aName) {
        return std::string("SELECT RDB$DESCRIPTION FROM ") + aTable + " WHERE " + aColumn + " = '" + aName + "'";
    };
    struct Case {
        const char* statement;
        std::string query;
        std::string expected;
    } cases[] = {
        {"ALTER TABLE with two clauses", "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'", "4"},
        {"ADD CONSTRAINT", "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_T'", "1"},
        {"ALTER VIEW", "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'V'", "2"},
        {"RECREATE/CREATE OR ALTER VIEW", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('V2', 'V3', 'T2')", "3"},
        {"ALTER SEQUENCE RESTART", "SELECT GEN_ID(S, 0) FROM RDB$DATABASE", "100"},
        {"SET GENERATOR", "SELECT GEN_ID(G, 0) FROM RDB$DATABASE", "41"},
        {"RECREATE SEQUENCE", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'S2'", "1"},
        {"ALTER INDEX INACTIVE", "SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_NAME'", "1"},
        {"ALTER INDEX ACTIVE", "SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_A'", "0"},
        {"SET STATISTICS", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_A' AND RDB$STATISTICS > 0", "1"},
        {"CREATE OR ALTER EXCEPTION", "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E'", "second"},
        {"RECREATE EXCEPTION", "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E2'", "other"},
        {"DECLARE EXTERNAL FUNCTION", "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'UDF_LOWER'", "1"},
        {"RECREATE PROCEDURE", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P2'", "1"},
        {"CREATE OR ALTER FUNCTION", "SELECT F(1) FROM RDB$DATABASE", "2"},
        {"package and its body", "SELECT PK.ONE() FROM RDB$DATABASE", "1"},
        {"trigger, EXECUTE PROCEDURE", "SELECT A FROM T WHERE ID = 7", "5"},
        {"EXECUTE BLOCK, UPDATE", "SELECT NAME FROM T WHERE ID = 8", "eight"},
        {"INSERT, DELETE", "SELECT COUNT(*) FROM T WHERE ID = 9", "0"},
        {"ALTER DATABASE", "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE", "WIN1252"},
        {"COMMENT ON DATABASE", "SELECT RDB$DESCRIPTION FROM RDB$DATABASE", "db"},
        {"COMMENT ON DOMAIN", comment("RDB$FIELDS", "RDB$FIELD_NAME", "D_INT"), "domain"},
        {"COMMENT ON TABLE", comment("RDB$RELATIONS", "RDB$RELATION_NAME", "T"), "table"},
        {"COMMENT ON VIEW", comment("RDB$RELATIONS", "RDB$RELATION_NAME", "V"), "view"},
        {"COMMENT ON COLUMN", comment("RDB$RELATION_FIELDS", "RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME", "NAME"), "column"},
        {"COMMENT ON INDEX", comment("RDB$INDICES", "RDB$INDEX_NAME", "IX_A"), "index"},
        {"COMMENT ON PROCEDURE", comment("RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "P"), "procedure"},
        {"COMMENT ON PARAMETER", comment("RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_NAME", "V"), "parameter"},
        {"COMMENT ON FUNCTION", comment("RDB$FUNCTIONS", "RDB$FUNCTION_NAME", "F"), "function"},
        {"COMMENT ON TRIGGER", comment("RDB$TRIGGERS", "RDB$TRIGGER_NAME", "TR"), "trigger"},
        {"COMMENT ON EXCEPTION", comment("RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME", "E"), "exception"},
        {"COMMENT ON SEQUENCE", comment("RDB$GENERATORS", "RDB$GENERATOR_NAME", "S"), "sequence"},
        {"COMMENT ON GENERATOR", comment("RDB$GENERATORS", "RDB$GENERATOR_NAME", "G"), "generator"},
        {"COMMENT ON ROLE", comment("RDB$ROLES", "RDB$ROLE_NAME", "R"), "role"},
        {"COMMENT ON PACKAGE", comment("RDB$PACKAGES", "RDB$PACKAGE_NAME", "PK"), "package"},
        {"COMMENT ON EXTERNAL FUNCTION", comment("RDB$FUNCTIONS", "RDB$FUNCTION_NAME", "UDF_LOWER"), "udf"},
        {"COMMENT ON CHARACTER SET", comment("RDB$CHARACTER_SETS", "RDB$CHARACTER_SET_NAME", "WIN1252"), "charset"},
        {"COMMENT ON COLLATION", comment("RDB$COLLATIONS", "RDB$COLLATION_NAME", "PXW_CSY"), "collation"},
        {"GRANT/REVOKE on tables",
         "SELECT LIST(TRIM(RDB$USER) || ':' || TRIM(RDB$PRIVILEGE) || ':' || COALESCE(TRIM(RDB$FIELD_NAME), '-') || ':' "
         "|| RDB$GRANT_OPTION, ' ') FROM (SELECT * FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME IN ('T', 'T2') "
         "AND RDB$USER <> CURRENT_USER ORDER BY RDB$USER, RDB$PRIVILEGE, RDB$FIELD_NAME)",
         "P:I:-:0 PUBLIC:U:A:0 PUBLIC:U:NAME:0 R:S:-:0"},
        {"GRANT EXECUTE, USAGE",
         "SELECT LIST(TRIM(RDB$USER) || ':' || TRIM(RDB$RELATION_NAME), ' ') FROM (SELECT * FROM RDB$USER_PRIVILEGES "
         "WHERE RDB$PRIVILEGE IN ('X', 'G') AND RDB$USER <> CURRENT_USER AND RDB$USER <> 'SYSDBA' "
         "ORDER BY RDB$USER, RDB$RELATION_NAME)",
         "ANNE:P PUBLIC:E PUBLIC:F PUBLIC:PK R:S"},
        {"GRANT and REVOKE of a role",
         "SELECT LIST(TRIM(RDB$USER) || ':' || RDB$GRANT_OPTION) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'R' "
         "AND RDB$PRIVILEGE = 'M' AND RDB$USER <> CURRENT_USER",
         "ANNE:2"},
        {"GRANT CREATE TABLE",
         "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'ANNE' AND RDB$PRIVILEGE = 'C'", "1"},
    };
    // Traced values: T has 4 fields, ID, NAME, A and B; V has 2 after ALTER VIEW; P 7 inserts row
    // 7 and the trigger sets its A to 5; row 9 is inserted then deleted; the T2 grants to TR are
    // revoked, and only ANNE keeps role R.
    for (const Case& c : cases) EXPECT_EQ(Scalar(db, c.query), c.expected) << c.statement;
}
