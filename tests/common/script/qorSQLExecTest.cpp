// The statement list: adding, events, messages, CONNECT parsing, and the script text it renders,
// including a rendered script run by isql against the real server.
#include "qorSQLExec.h"

#include "qorKeywords.h"
#include "qorUtils.h"

#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace qor;

namespace {

using Lines = std::vector<std::string>;

// The list as the Firebird executor has it, with the current statement settable and the
// loader recording what it was given.
class TestSQLExec : public TSQLExec {
public:
    // The constructor gives the executor the InterBase database type, which every render case
    // below is measured under.
    TestSQLExec() { fDatabaseType = dbInterBase; }
    // Lets a test choose the current statement, so a DoMsgErr call without a statement of its own
    // lands on it, as the error test shows with ErrMsg ending up "second".
    void SetCurrent(TStatement* st) { fCurrentStatement = st; }
    // Replaces the loader, so the lines handed over by LoadFromFile or LoadFromStream are kept for
    // checking; LoadCount stays 0 when a load fails before it gets here.
    void LoadScript(const std::vector<std::string>& aScript) override { Loaded = aScript; ++LoadCount; }
    Lines Loaded;
    int LoadCount = 0;
};

// Renders into a fresh vector; renumber defaults to false, so the statements' Line fields are left
// as they were.
Lines Render(TSQLExec& exec, bool renumber = false) {
    Lines out;
    exec.GetScript(out, renumber);
    return out;
}

// The bodies break their lines with CR LF as statements arrive; in the expected output those
// breaks are gone and each line stands alone.
const char* const ProcText = "CREATE PROCEDURE P\r\nAS\r\nBEGIN\r\n  EXIT;\r\nEND";
const char* const TrigText =
    "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT\r\nAS\r\nBEGIN\r\n  NEW.ID = 1;\r\nEND";

// One table row: a name printed on failure, a builder that fills the list, the GenerateCOMMIT
// setting and the exact lines expected.
struct RenderCase {
    const char* name;
    std::function<void(TSQLExec&)> build;
    bool generateCommit;
    Lines expected;
};

// Read together, the cases show the rules: a statement ends in ";" and one empty line; a
// procedure, trigger or package body stands between "SET TERM ^ ;" and "SET TERM ; ^" and ends in
// "^"; a bare select gets neither terminator nor empty line.
const RenderCase RenderCases[] = {
    {"empty list", [](TSQLExec&) {}, false, {}},
    {"two-line statement",
     [](TSQLExec& e) { e.Add("CREATE TABLE T (\r\n  ID INTEGER)", stStatement, "T", dboTable, odbCreate); },
     false,
     {"CREATE TABLE T (", "  ID INTEGER);", ""}},
    {"surrounding blanks trimmed",
     [](TSQLExec& e) { e.Add("  \r\nDROP TABLE T  \r\n\r\n", stStatement, "T", dboTable, odbDrop); },
     false,
     {"DROP TABLE T;", ""}},
    {"procedure, comment and trigger share one block; a statement closes it",
     [](TSQLExec& e) {
         // The comment between procedure and trigger is rendered inside the open block, so one SET
         // TERM pair surrounds both bodies.
         e.Add(ProcText, stProcedure, "P", dboProcedure, odbCreate);
         e.AddComment("/* between */");
         e.Add(TrigText, stTrigger, "TR", dboTrigger, odbCreate);
         // The first ordinary statement closes the block with "SET TERM ; ^" and an empty line
         // before it is rendered with its ";".
         e.Add("CREATE INDEX IX ON T (ID)", stStatement, "IX", dboIndex, odbCreate);
     },
     false,
     {"SET TERM ^ ;", "", "CREATE PROCEDURE P", "AS", "BEGIN", "  EXIT;", "END", "^", "", "/* between */",
      "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT", "AS", "BEGIN", "  NEW.ID = 1;", "END", "^", "",
      "SET TERM ; ^", "", "CREATE INDEX IX ON T (ID);", ""}},
    {"list ending with a trigger closes the block",
     [](TSQLExec& e) { e.Add(TrigText, stTrigger, "TR", dboTrigger, odbCreate); },
     false,
     {"SET TERM ^ ;", "", "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT", "AS", "BEGIN", "  NEW.ID = 1;", "END",
      "^", "", "SET TERM ; ^", ""}},
    {"package reported as an ordinary statement stands inside the block",
     [](TSQLExec& e) {
         // Although typed stStatement, a package that is created goes inside the block; the next
         // case shows that dropping one does not.
         e.Add("CREATE PACKAGE PK\r\nAS\r\nBEGIN\r\n  PROCEDURE X;\r\nEND", stStatement, "PK", dboPackage, odbCreate);
     },
     false,
     {"SET TERM ^ ;", "", "CREATE PACKAGE PK", "AS", "BEGIN", "  PROCEDURE X;", "END", "^", "", "SET TERM ; ^", ""}},
    {"dropping a package is a plain statement outside any block",
     [](TSQLExec& e) { e.Add("DROP PACKAGE PK", stStatement, "PK", dboPackage, odbDrop); },
     false,
     {"DROP PACKAGE PK;", ""}},
    {"comments: as stored, no empty line; a CR LF comment is one empty line",
     [](TSQLExec& e) {
         // A comment renders exactly as stored with no empty line after it; the "\r\n" comment
         // becomes one empty line, which gives the two trailing empty strings expected.
         e.AddComment("/* Create Domains... */");
         e.Add("CREATE DOMAIN D INTEGER", stStatement, "D", dboDomain, odbCreate);
         e.AddComment("\r\n");
     },
     false,
     {"/* Create Domains... */", "CREATE DOMAIN D INTEGER;", "", ""}},
    {"GenerateCOMMIT: after DDL and descriptions, not after comments; \"^\" inside a block",
     [](TSQLExec& e) {
         e.AddComment("/* c */");
         e.Add("CREATE DOMAIN D INTEGER", stStatement, "D", dboDomain, odbCreate);
         // The description's ";" lands on its second line, and a "COMMIT WORK;" follows it just as
         // after the domain, while none follows the leading comment.
         e.Add("COMMENT ON DOMAIN D IS\r\n'x'", stDescription, "D", dboDomain, odbDescription);
         e.Add(ProcText, stProcedure, "P", dboProcedure, odbCreate);
         // No COMMIT follows the insert; inside the open block the commit reads "COMMIT WORK ^"
         // and precedes the closing SET TERM.
         e.Add("INSERT INTO T (ID) VALUES (1)", stInsert, "T", dboTable, odbInsert);
     },
     true,
     {"/* c */", "CREATE DOMAIN D INTEGER;", "", "COMMIT WORK;", "COMMENT ON DOMAIN D IS", "'x';", "",
      "COMMIT WORK;", "SET TERM ^ ;", "", "CREATE PROCEDURE P", "AS", "BEGIN", "  EXIT;", "END", "^", "",
      "COMMIT WORK ^", "SET TERM ; ^", "", "INSERT INTO T (ID) VALUES (1);", ""}},
    {"Add_Commit renders without an empty line",
     [](TSQLExec& e) {
         // Add_Commit renders "COMMIT WORK;" with no empty line after it, unlike ordinary
         // statements.
         e.Add_Commit();
         e.Add("CREATE DOMAIN D INTEGER", stStatement, "D", dboDomain, odbCreate);
     },
     false,
     {"COMMIT WORK;", "CREATE DOMAIN D INTEGER;", ""}},
    {"views: one line keeps its \";\", several lines put it on a line of its own",
     [](TSQLExec& e) {
         e.Add("CREATE VIEW V AS SELECT 1 X FROM RDB$DATABASE", stStatement, "V", dboView, odbCreate);
         // The trailing CR LF of the second view is dropped and, because it spans several lines,
         // its ";" gets a line of its own.
         e.Add("CREATE VIEW W AS\r\nSELECT 1 X FROM RDB$DATABASE\r\n", stStatement, "W", dboView, odbCreate);
     },
     false,
     {"CREATE VIEW V AS SELECT 1 X FROM RDB$DATABASE;", "", "CREATE VIEW W AS", "SELECT 1 X FROM RDB$DATABASE", ";",
      ""}},
    {"CONNECT and CREATE DATABASE show a placeholder for the password",
     [](TSQLExec& e) {
         // Both statements show eight asterisks in place of the password, the doubled apostrophe
         // included; the CREATE DATABASE keeps its own line breaks.
         e.Add("CREATE DATABASE 'x.fdb'\r\n USER 'SYSDBA' PASSWORD 'top''secret'\r\nPAGE_SIZE 8192", stCreateDb);
         e.Add("CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD 'top''secret' ROLE 'R'", stConnect);
     },
     false,
     {"CREATE DATABASE 'x.fdb'", " USER 'SYSDBA' PASSWORD '********'", "PAGE_SIZE 8192;", "",
      "CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD '********' ROLE 'R';", ""}},
    {"own terminator, fixed terminator and bare kinds",
     [](TSQLExec& e) {
         e.Add("SET SQL DIALECT 3", stSqlDialect);
         // The last argument is the statement's own terminator: " ^^\r\n" renders as " ^^" at the
         // end of the line followed by an empty line.
         e.Add("SET AUTODDL ON", stSet, "", dboUnknown, odbSet, "", " ^^\r\n");
         e.Add("RECONNECT", stReconnect);
         e.Add("SET BLOBFILE 'R.LOB'", stSetBlobFile);
         e.Add("SELECT 1 FROM RDB$DATABASE", stSelect);
     },
     false,
     {"SET SQL DIALECT 3;", "", "SET AUTODDL ON ^^", "", "RECONNECT;", "", "SET BLOBFILE 'R.LOB';", "",
      "SELECT 1 FROM RDB$DATABASE"}},
    {"disabled statements are not rendered",
     [](TSQLExec& e) {
         // Add returns the stored statement, so it can be disabled at once; the disabled procedure
         // produces no SET TERM block at all, and the script ends in "COMMIT WORK;" with no empty
         // line.
         e.Add(ProcText, stProcedure, "P", dboProcedure, odbCreate)->Disabled = true;
         e.Add("CREATE DOMAIN D INTEGER", stStatement, "D", dboDomain, odbCreate);
     },
     true,
     {"CREATE DOMAIN D INTEGER;", "", "COMMIT WORK;"}},
};

TEST(SQLExecRenderTest, Cases) {
    for (const auto& c : RenderCases) {
        // Each case gets its own executor, so no open block or line count carries over from the
        // case before.
        TestSQLExec exec;
        exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT = c.generateCommit;
        c.build(exec);
        EXPECT_EQ(Render(exec), c.expected) << c.name;
    }
}

// GetScript appends after what the vector already holds, and with renumbering sets each
// statement's Line to the index of its first text line in that vector, header line counted.
TEST(SQLExecRenderTest, AppendsAndRenumbersLines) {
    TestSQLExec exec;
    TStatement* dmn = exec.Add("CREATE DOMAIN D INTEGER", stStatement, "D", dboDomain, odbCreate);
    TStatement* prc = exec.Add(ProcText, stProcedure, "P", dboProcedure, odbCreate);
    TStatement* cmt = exec.AddComment("/* c */");
    TStatement* idx = exec.Add("CREATE INDEX IX ON T (ID)", stStatement, "IX", dboIndex, odbCreate);
    Lines out{"-- header"};
    exec.GetScript(out, true);
    EXPECT_EQ(out[std::size_t(dmn->Line)], "CREATE DOMAIN D INTEGER;");
    // For a procedure, Line points at its CREATE line, one past the SET TERM line that opens the
    // block.
    EXPECT_EQ(out[std::size_t(prc->Line)], "CREATE PROCEDURE P");  // not the SET TERM line
    EXPECT_EQ(out[std::size_t(cmt->Line)], "/* c */");
    EXPECT_EQ(out[std::size_t(idx->Line)], "CREATE INDEX IX ON T (ID);");
    EXPECT_EQ(out.front(), "-- header");

    // Without renumbering the lines stay as they were.
    dmn->Line = 77;
    Lines again;
    exec.GetScript(again, false);
    EXPECT_EQ(dmn->Line, 77);
    // A second render into an empty vector repeats the first one exactly, header aside.
    EXPECT_EQ(again, Lines(out.begin() + 1, out.end()));
}

// With UseRECONNECT off, AddReConnect builds a CONNECT from ConnectionOptions, quoting each value
// with apostrophes doubled.
TEST(SQLExecRenderTest, ConnectKeepsPasswordForExecution) {
    TestSQLExec exec;
    exec.ConnectionOptions.DatabaseName = "127.0.0.1:/db/o'hara.fdb";
    exec.ConnectionOptions.UserName = "SYSDBA";
    exec.ConnectionOptions.Password = "pa'ss";
    exec.ConnectionOptions.RoleName = "ADMIN";
    exec.IBServerOptions.IBCompareOptions.UseRECONNECT = false;
    TStatement* st = exec.AddReConnect();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->Typ, stConnect);

    const Lines out = Render(exec);
    // Two lines: the CONNECT itself and the empty line after it.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "CONNECT '127.0.0.1:/db/o''hara.fdb' USER 'SYSDBA' PASSWORD '********' ROLE 'ADMIN';");
    // No fragment of the password, raw or quoted, survives in the rendered line.
    EXPECT_EQ(out[0].find("pa"), std::string::npos);
    EXPECT_EQ(st->Caption().find("pa''ss"), std::string::npos);

    // The statement still carries the password: reading it back gives every value unchanged.
    exec.ConnectionOptions.Clear();
    // Clearing first shows that every value comes back from the statement text alone, so the
    // stored text keeps the real password and ParseConnect undoes the doubled apostrophes.
    exec.ParseConnect(st->TextStr());
    EXPECT_EQ(exec.ConnectionOptions.DatabaseName, "127.0.0.1:/db/o'hara.fdb");
    EXPECT_EQ(exec.ConnectionOptions.UserName, "SYSDBA");
    EXPECT_EQ(exec.ConnectionOptions.Password, "pa'ss");
    EXPECT_EQ(exec.ConnectionOptions.RoleName, "ADMIN");
}

// Each case starts from fresh options, and ParseConnect must leave exactly the four expected
// values.
TEST(SQLExecListTest, ParseConnect) {
    struct Case {
        const char* text;
        const char* db;
        const char* user;
        const char* password;
        const char* role;
    } const cases[] = {
        {"CONNECT 'srv:/d.fdb' USER 'SYSDBA' PASSWORD 's3cr3t'", "srv:/d.fdb", "SYSDBA", "s3cr3t", ""},
        {"connect 'd.fdb' user 'U' password 'P' role 'R'", "d.fdb", "U", "P", "R"},
        // Each value by the word before it, in any order.
        {"CONNECT 'd.fdb' PASSWORD 'P' USER 'U'", "d.fdb", "U", "P", ""},
        {"CONNECT 'd.fdb' ROLE 'R' PASSWORD 'P' USER 'U'", "d.fdb", "U", "P", "R"},
        // A value without its word is no clause: what stands before it is read, nothing after.
        {"CONNECT 'd.fdb' ROLE 'U' ANYTHING 'P' X 'R'", "d.fdb", "", "", "U"},
        {"CONNECT 'd.fdb' 'U' 'P'", "d.fdb", "", "", ""},
        {"CONNECT 'd.fdb'", "d.fdb", "", "", ""},
        {"SET NAMES UTF8", "", "", "", ""},
    };
    for (const auto& c : cases) {
        TestSQLExec exec;
        // Prefilled with "old", so the cases prove ParseConnect overwrites these fields, leaving
        // them empty when the text names no such value, even for a statement that is no CONNECT.
        exec.ConnectionOptions.DatabaseName = "old";
        exec.ConnectionOptions.Password = "old";
        exec.ParseConnect(c.text);
        EXPECT_EQ(exec.ConnectionOptions.DatabaseName, c.db) << c.text;
        EXPECT_EQ(exec.ConnectionOptions.UserName, c.user) << c.text;
        EXPECT_EQ(exec.ConnectionOptions.Password, c.password) << c.text;
        EXPECT_EQ(exec.ConnectionOptions.RoleName, c.role) << c.text;
    }
}

TEST(SQLExecListTest, AddStoresAndCounts) {
    TestSQLExec exec;
    // Empty text is refused: Add returns nullptr and nothing is stored.
    EXPECT_EQ(exec.Add("", stStatement), nullptr);
    EXPECT_EQ(exec.StatementsCount(), 0);

    TStatement* cmt = exec.AddComment("");
    ASSERT_NE(cmt, nullptr);
    EXPECT_EQ(cmt->Len, 0);
    EXPECT_EQ(cmt->Term, "");
    EXPECT_EQ(cmt->ObjName, "/*  */");
    EXPECT_EQ(cmt->Operation, odbComment);
    EXPECT_FALSE(exec.IsUpdateScript);

    // A bare LF also breaks lines; the last argument becomes OwnName, and a DDL statement sets
    // IsUpdateScript.
    TStatement* fld = exec.Add("ALTER TABLE T\nADD F INTEGER", stStatement, "F", dboField, odbCreate, "T");
    ASSERT_NE(fld, nullptr);
    EXPECT_EQ(fld->Text, (Lines{"ALTER TABLE T", "ADD F INTEGER"}));
    EXPECT_EQ(fld->Len, 2);
    EXPECT_EQ(fld->Term, ";\r\n");
    EXPECT_EQ(fld->OwnName, "T");
    EXPECT_TRUE(exec.IsUpdateScript);
    // Line is the running line count after the empty comment and the two-line statement, written
    // out as a sum totalling 4.
    EXPECT_EQ(exec.Line, 0 + 1 + 2 + 1);

    TStatement* commit = exec.Add_Commit();
    EXPECT_EQ(commit->Typ, st_Commit);
    EXPECT_EQ(commit->ObjName, "COMMIT WORK");
    EXPECT_EQ(commit->Operation, odbCommit);

    // The unquoted description text is kept apart from the statement; with empty statement text
    // AddDescription returns nullptr.
    TStatement* desc = exec.AddDescription("COMMENT ON TABLE T IS\r\n'it''s'", "T", dboTable, "", "it's");
    EXPECT_EQ(desc->Typ, stDescription);
    EXPECT_EQ(desc->Operation, odbDescription);
    EXPECT_EQ(desc->Description, "it's");
    EXPECT_EQ(exec.AddDescription("", "T", dboTable, "", "x"), nullptr);

    // The list now holds comment, field, commit and description at indices 0 to 3; deleting index
    // 1 moves the commit into it, and Delete(99), out of range, changes nothing.
    EXPECT_EQ(exec.IndexOf(fld), 1);
    exec.Delete(1);
    EXPECT_EQ(exec.IndexOf(fld), -1);
    EXPECT_EQ(exec.Statement(1), commit);
    exec.Delete(99);
    EXPECT_EQ(exec.StatementsCount(), 3);
    // SelectAll(true) sets Select on every stored statement, checked here at both ends.
    exec.SelectAll(true);
    EXPECT_TRUE(exec.Statement(0)->Select && exec.Statement(2)->Select);

    TStatement* reconnect = exec.AddReConnect();  // UseRECONNECT is on by default
    EXPECT_EQ(reconnect->Typ, stReconnect);
    EXPECT_EQ(reconnect->Text, Lines{"RECONNECT"});
    exec.IBServerOptions.IBCompareOptions.UseRECONNECT = false;
    // With RECONNECT off, AddReConnect needs a database name for its CONNECT; this executor has
    // none, so it adds nothing.
    EXPECT_EQ(exec.AddReConnect(), nullptr);  // no database name: nothing to connect to
}

// A statement class of the host's, which notes its destruction.
struct HostStatement : TStatement {
    // The counter is shared by pointer and outlives the executor, so frees made during Clear and
    // destruction can be counted.
    explicit HostStatement(int* destroyed) : fDestroyed(destroyed) {}
    ~HostStatement() override { ++*fDestroyed; }
    int* fDestroyed;
};

TEST(SQLExecListTest, StatementEventsCreateAndFilter) {
    int destroyed = 0;
    {
        TestSQLExec exec;
        // OnStatementCreate lets the host supply the object that Add then fills and stores.
        exec.OnStatementCreate = [&](TObject*, TStatement*& st) { st = new HostStatement(&destroyed); };
        // OnStatementAdd can refuse a statement; a refused one is freed at once and leaves Line
        // and IsUpdateScript as they were.
        exec.OnStatementAdd = [](TStatement* st, bool& accept) { accept = st->ObjName != "SKIP"; };
        EXPECT_EQ(exec.Add("DROP TABLE A", stStatement, "SKIP", dboTable, odbDrop), nullptr);
        EXPECT_EQ(destroyed, 1);  // the refused statement is freed at once
        EXPECT_EQ(exec.Line, 0);
        EXPECT_FALSE(exec.IsUpdateScript);
        TStatement* st = exec.Add("DROP TABLE B", stStatement, "B", dboTable, odbDrop);
        EXPECT_NE(dynamic_cast<HostStatement*>(st), nullptr);
        // SetStatement takes ownership of the new statement and frees the host statement it
        // replaces.
        exec.SetStatement(0, std::make_unique<TStatement>());
        EXPECT_EQ(destroyed, 2);  // replaced statements are freed
        exec.Add("DROP TABLE C", stStatement, "C", dboTable, odbDrop);
        exec.IBServerOptions.SetDBCharSet("utf8");
        exec.IBServerOptions.SQLDialect = 1;
        exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT = true;
        exec.ConnectionOptions.DatabaseName = "db";
        // Clear frees the rest and resets count, Line, the update flag, dialect, character set and
        // database name.
        exec.Clear();
        // Three frees in all: the refused statement, the replaced one and the one Clear freed; the
        // plain TStatement set in by hand is not counted.
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(exec.StatementsCount(), 0);
        EXPECT_EQ(exec.Line, 0);
        EXPECT_FALSE(exec.IsUpdateScript);
        EXPECT_EQ(exec.IBServerOptions.SQLDialect, 3);
        EXPECT_EQ(exec.IBServerOptions.DBCharSet(), "");
        EXPECT_TRUE(exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT);  // kept by the options' Clear
        EXPECT_EQ(exec.ConnectionOptions.DatabaseName, "");

        int before = -1, after = -1;
        exec.OnBeforeStatementExecute = [&](TObject*, int i) { before = i; };
        exec.OnAfterStatementExecute = [&](TObject*, int i) { after = i; };
        // The Do calls pass their index straight to the handlers.
        exec.DoBeforeStatementExecute(4);
        exec.DoAfterStatementExecute(5);
        EXPECT_EQ(before, 4);
        EXPECT_EQ(after, 5);
    }
}

TEST(SQLExecListTest, ErrorsAndWarningsReachEventsAndMessageManager) {
    TestSQLExec exec;
    Lines errors, log;
    exec.OnErrorMessage = [&](TObject* sender, const std::string& text) {
        EXPECT_EQ(sender, &exec);
        errors.push_back(text);
    };
    exec.OnLogNextLine = [&](TObject*, const std::string& text) { log.push_back(text); };
    TStatement* st = exec.Add("DROP TABLE T", stStatement, "T", dboTable, odbDrop);
    exec.SetCurrent(st);

    // An error names its statement here, while the second error falls back to the current one,
    // which is why ErrMsg ends up "second".
    exec.DoMsgErr("table in use", st);
    exec.DoMsgWrn("type narrowed");
    exec.DoMsgErr("second");

    EXPECT_EQ(errors, (Lines{"table in use", "second"}));
    // Warnings reach the log line handler with a "Warning: " prefix and never the error handler,
    // and Errors counts only errors.
    EXPECT_EQ(log, Lines{"Warning: type narrowed"});
    EXPECT_EQ(exec.Errors, 2);
    EXPECT_EQ(st->ErrMsg, "second");
    // The message manager keeps errors and warnings in order of arrival; ErrSummary joins only the
    // errors, with CR LF between.
    const TMsgManager& m = exec.MsgManager();
    EXPECT_EQ(m.ErrCount(), 2);
    EXPECT_EQ(m.WrnCount(), 1);
    EXPECT_EQ(m.Items(0)->Obj, st);
    EXPECT_EQ(m.Items(1)->Msg, "type narrowed");
    EXPECT_EQ(m.ErrSummary(), "table in use\r\nsecond");
}

TEST(SQLExecListTest, LoadFromFileAndStream) {
    TestSQLExec exec;
    Lines errors;
    exec.OnErrorMessage = [&](TObject*, const std::string& text) { errors.push_back(text); };
    // A missing file raises one error message, counts an error and never calls the loader.
    exec.LoadFromFile("/nonexistent/script.sql");
    EXPECT_EQ(errors, Lines{"File not found: /nonexistent/script.sql"});
    EXPECT_EQ(exec.Errors, 1);
    EXPECT_EQ(exec.LoadCount, 0);

    const auto path = std::filesystem::temp_directory_path() / "qor_sqlexec_load_test.sql";
    {
        std::ofstream f(path, std::ios::binary);
        // The file starts with a UTF-8 byte order mark and uses CR LF; the loader receives the
        // lines without the mark and without breaks, with no empty line for the final break.
        f << "\xEF\xBB\xBF" << "CREATE TABLE T (ID INTEGER);\r\n\r\nDROP TABLE T;\r\n";
    }
    exec.LoadFromFile(path.string());
    EXPECT_EQ(exec.ScriptFileName, path.string());
    EXPECT_EQ(exec.Loaded, (Lines{"CREATE TABLE T (ID INTEGER);", "", "DROP TABLE T;"}));
    std::filesystem::remove(path);

    // A null stream hands the loader an empty script.
    exec.LoadFromStream(nullptr);
    EXPECT_TRUE(exec.Loaded.empty());

    // Once OnLoadScript is set, it supplies the lines, so the name needs no file behind it, and
    // ScriptFileName is still recorded.
    exec.OnLoadScript = [](TObject*, const std::string& name, std::vector<std::string>& script, bool&) {
        script = {"-- from host", name};
    };
    exec.LoadFromFile("virtual.sql");
    EXPECT_EQ(exec.Loaded, (Lines{"-- from host", "virtual.sql"}));
    EXPECT_EQ(exec.ScriptFileName, "virtual.sql");
}

// A rendered script must run as it is: isql executes it against a scratch database.
TEST(SQLExecServerTest, RenderedScriptRunsInIsql) {
    velmora::test::ScratchDatabase db;
    TestSQLExec exec;
    // Rendering follows Firebird 3 rules, with a COMMIT after each DDL statement, so every object
    // is committed before the checks read it back.
    exec.IBServerOptions.SQLServerVersion = st_Firebird_30;
    exec.IBServerOptions.IBCompareOptions.GenerateCOMMIT = true;
    // The names go through the dialect 3 quoting rule for Firebird 3; the table name holds a
    // double quote, so the script runs only if that quoting reaches the rendered text intact.
    auto q = [](const std::string& name) { return QuoteIdentByDialect(name, dbInterBase, st_Firebird_30, 3); };
    const std::string tbl = q("A\"B");
    const std::string col = q("START");

    exec.Add("SET SQL DIALECT 3", stSqlDialect);
    exec.AddComment("/* Create tables... */");
    exec.Add("CREATE TABLE " + tbl + " (\r\n  ID INTEGER NOT NULL,\r\n  " + col + " INTEGER)", stStatement, "A\"B",
             dboTable, odbCreate);
    // The CR LF comment puts one empty line between the table and the procedure.
    exec.AddComment("\r\n");
    exec.Add("CREATE PROCEDURE P (X INTEGER)\r\nRETURNS (Y INTEGER)\r\nAS\r\nBEGIN\r\n  Y = X + 1;\r\n  SUSPEND;\r\nEND",
             stProcedure, "P", dboProcedure, odbCreate);
    exec.AddComment("/* inside the block */");
    exec.Add("CREATE TRIGGER TR FOR " + tbl + " ACTIVE BEFORE INSERT\r\nAS\r\nBEGIN\r\n  NEW." + col +
                 " = NEW.ID * 2;\r\nEND",
             stTrigger, "TR", dboTrigger, odbCreate);
    exec.Add("CREATE PACKAGE PK\r\nAS\r\nBEGIN\r\n  FUNCTION F RETURNS INTEGER;\r\nEND", stPackage, "PK", dboPackage,
             odbCreate);
    // The package body is typed stStatement with an alter operation, yet it must land inside the
    // block, which the PK.F() check below proves.
    exec.Add("CREATE PACKAGE BODY PK\r\nAS\r\nBEGIN\r\n  FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END\r\nEND",
             stStatement, "PK", dboPackage, odbAlter);
    exec.Add("CREATE VIEW V (ID)\r\nAS\r\nSELECT ID FROM " + tbl, stStatement, "V", dboView, odbCreate);
    exec.Add("CREATE VIEW V1 AS SELECT 1 ONE FROM RDB$DATABASE", stStatement, "V1", dboView, odbCreate);
    // qorQuotedStr doubles the apostrophe, so the description arrives in the database with a
    // single one.
    exec.AddDescription("COMMENT ON TABLE " + tbl + " IS\r\n" + qorQuotedStr("the customer's table", dbInterBase),
                        "A\"B", dboTable, "", "the customer's table");
    exec.Add("INSERT INTO " + tbl + " (ID) VALUES (21)", stInsert, "A\"B", dboTable, odbInsert);
    exec.Add_Commit();

    Lines out = Render(exec);
    const auto dir = std::filesystem::temp_directory_path();
    // The process id in both file names keeps concurrent runs from sharing files.
    const auto script = dir / ("qor_render_" + std::to_string(::getpid()) + ".sql");
    const auto log = dir / ("qor_render_" + std::to_string(::getpid()) + ".log");
    {
        std::ofstream f(script, std::ios::binary);
        // Lines are written with CR LF, the break the statements themselves use.
        for (const auto& line : out) f << line << "\r\n";
    }
    const auto& cred = velmora::test::TestCredentials();
    ::setenv("ISC_USER", cred.user.c_str(), 1);
    ::setenv("ISC_PASSWORD", cred.password.c_str(), 1);
    // isql runs quietly, stops at the first error with "-b", reads the script with "-i", and all
    // of its output goes to the log.
    const std::string cmd = "isql-fb -q -b -ch UTF8 -i '" + script.string() + "' '" + db.ConnectionString() +
                            "' > '" + log.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(log);
    std::stringstream logText;
    logText << logFile.rdbuf();
    std::string scriptText;
    for (const auto& line : out) scriptText += line + "\n";
    // On failure the log and the whole script are printed together.
    EXPECT_EQ(rc, 0) << logText.str() << "\n--- script:\n" << scriptText;
    std::filesystem::remove(script);
    std::filesystem::remove(log);

    // Everything was created and committed: the trigger filled the row, the description kept its
    // apostrophe, the package body stood inside the block.
    auto expectTrue = [&](const std::string& condition) {
        // The block divides by zero when the condition is false, so a false condition becomes an
        // execution error that EXPECT_NO_THROW reports.
        EXPECT_NO_THROW(db.Execute("EXECUTE BLOCK AS DECLARE N INTEGER = 0; BEGIN IF (NOT (" + condition +
                                   ")) THEN N = 1 / N; END"))
            << condition;
    };
    // The trigger sets the column to ID * 2, so the inserted 21 must be stored with 42.
    expectTrue("EXISTS (SELECT * FROM " + tbl + " WHERE ID = 21 AND " + col + " = 42)");
    // The stored description has one apostrophe; the literal compared against it doubles it.
    expectTrue("(SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'A\"B') = "
               "'the customer''s table'");
    // P(1) returns X + 1, which is 2.
    expectTrue("(SELECT Y FROM P(1)) = 2");
    // F returns 1 only when the package body was created.
    expectTrue("PK.F() = 1");
    expectTrue("(SELECT COUNT(*) FROM V) = 1");
    expectTrue("(SELECT ONE FROM V1) = 1");
}

}  // namespace
