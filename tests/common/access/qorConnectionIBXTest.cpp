// The Firebird connection against the real server: attaching with the database's character
// set and dialect, errors of attaching, detaching, ReConnect and CreateDatabase.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using velmora::test::TestCredentials;

namespace {

// A connection over its own attachment object, with every event recorded.
struct Connected {
    // The attachment object is built from the name, character set and dialect, and the connection
    // holds only its raw pointer.
    explicit Connected(const std::string& name, const std::string& charset = "", int dialect = 3)
        : Database(NewAttachment(name, charset, dialect)) {
        Connection.Name = "IBX";
        Connection.SetDatabase(Database.get());
        // Log and error texts are collected, and each connect or disconnect event appends its
        // name, so tests can compare the exact sequence.
        Connection.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
        Connection.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
        Connection.OnBeforeConnect = [this](TObject*) { Events.push_back("BeforeConnect"); };
        Connection.OnAfterConnect = [this](TObject*) { Events.push_back("AfterConnect"); };
        Connection.OnBeforeDisconnect = [this](TObject*) { Events.push_back("BeforeDisconnect"); };
        Connection.OnAfterDisconnect = [this](TObject*) { Events.push_back("AfterDisconnect"); };
        // This is hooked on the attachment object itself, so a second attach that the connection
        // makes internally is counted too.
        Database->AfterConnect = [this](TObject*) { ++Attaches; };
    }
    // Runs a statement without rows on the connection's transaction.
    void Exec(const std::string& text) {
        auto q = Connection.CreateQuery();
        q->SQL().Add(text);
        q->ExecSQL();
    }
    // The first column of the first row, as an integer.
    int Scalar(const std::string& text) {
        auto q = Connection.CreateQuery();
        q->SQL().Add(text);
        q->Open();
        return q->Fields()[0].AsInteger();
    }

    // Declared before Connection, so Connection is destroyed first, while the attachment it points
    // to still exists.
    std::unique_ptr<TIBDatabase> Database;
    TQORConnectionIBX Connection;
    std::vector<std::string> Log, Errors, Events;
    int Attaches = 0;
};

}  // namespace

TEST(qorConnectionIBXTest, AttachAdoptsTheDatabaseCharacterSetAndDialect) {
    ScratchDatabase utf8("UTF8");
    ScratchDatabase none("");  // Firebird 3 names its character set NONE
    ScratchDatabase win1251("WIN1251");
    struct Case {
        const char* what;
        const ScratchDatabase& db;
        std::string lcCtype;
        int clientDialect;
        std::string expectedCharSet;
        int expectedAttaches;
    } cases[] = {
        // Without a character set of its own the attachment tries UTF8 first.
        {"UTF8 database, no lc_ctype", utf8, "", 3, "UTF8", 1},
        {"WIN1251 database, no lc_ctype", win1251, "", 3, "WIN1251", 2},
        {"UTF8 database, lc_ctype utf8", utf8, "utf8", 3, "UTF8", 1},
        {"database without default character set", none, "", 3, "NONE", 2},
        {"database without default character set, lc_ctype NONE", none, "NONE", 3, "NONE", 1},
        {"dialect-1 client on a dialect-3 database", utf8, "UTF8", 1, "UTF8", 2},
    };
    // expectedAttaches is 1 when the first attach already has the database's character set and
    // dialect. It is 2 when the connection must attach again: the WIN1251 and NONE databases first
    // reached with UTF8, and a dialect-1 client on a dialect-3 database.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connected t(c.db.ConnectionString(), c.lcCtype, c.clientDialect);
        // SetConnected(true) attaches, reads the database information and starts a transaction, as
        // the checks below show.
        t.Connection.SetConnected(true);
        ASSERT_TRUE(t.Connection.Connected());
        EXPECT_TRUE(t.Errors.empty());
        EXPECT_EQ(t.Attaches, c.expectedAttaches);
        const TIBEngineOptions& o = t.Connection.IBServerOptions();
        // DBCharSet reports the database's own set in upper case, whatever case lc_ctype was given
        // in.
        EXPECT_EQ(o.DBCharSet(), c.expectedCharSet);
        EXPECT_EQ(o.SQLDialect, 3);
        EXPECT_EQ(t.Database->SQLDialect, 3) << "queries run at the database's dialect";
        // The attachment's LC_CTYPE ends up as the adopted set; it is compared upper-cased because
        // one case passes "utf8".
        EXPECT_EQ(qorUpperCase(t.Database->ParamValue("LC_CTYPE")), c.expectedCharSet);
        EXPECT_EQ(o.IBDatabaseOptions.ODSMajorVersion, 12);
        EXPECT_EQ(o.IBDatabaseOptions.PageSize, 8192);
        EXPECT_EQ(o.IBDatabaseOptions.DBSQLDialect, 3);
        EXPECT_NE(o.IBDatabaseOptions.ServerVersion.find("Firebird 3.0"), std::string::npos);
        const TConnectionOptions& co = t.Connection.ConnectionOptions();
        // The connection options are filled from the attachment object: its name and its user and
        // password lines.
        EXPECT_EQ(co.DatabaseName, c.db.ConnectionString());
        EXPECT_EQ(co.UserName, TestCredentials().user);
        EXPECT_EQ(co.Password, TestCredentials().password);
        // There are exactly two log lines: the target before attaching, and the server version
        // after it has been read.
        ASSERT_EQ(t.Log.size(), 2u);
        EXPECT_EQ(t.Log[0], "Connect to: '" + c.db.ConnectionString() + "'...");
        EXPECT_EQ(t.Log[1], "Server version: " + o.IBDatabaseOptions.ServerVersion);
        EXPECT_EQ(t.Events, (std::vector<std::string>{"BeforeConnect", "AfterConnect"}));
        EXPECT_TRUE(t.Connection.InTransaction());
    }
}

TEST(qorConnectionIBXTest, WrongPasswordIsReportedAndLeavesTheConnectionDetached) {
    ScratchDatabase scratch;
    Connected t(scratch.ConnectionString(), "UTF8");
    const std::string wrong = TestCredentials().password + "-wrong";
    t.Database->SetParamValue("password", wrong);
    t.Connection.SetConnected(true);
    EXPECT_FALSE(t.Connection.Connected());
    // Exactly one error is reported, while only BeforeConnect fires and AfterConnect never does.
    ASSERT_EQ(t.Errors.size(), 1u);
    EXPECT_NE(t.Errors[0].find("Your user name and password are not defined"), std::string::npos) << t.Errors[0];
    EXPECT_EQ(t.Events, (std::vector<std::string>{"BeforeConnect"}));
    // Neither the log nor the error may carry the wrong password.
    for (const std::string& line : t.Log) EXPECT_EQ(line.find(wrong), std::string::npos) << line;
    EXPECT_EQ(t.Errors[0].find(wrong), std::string::npos);
    // While detached, the information text is empty even in its short form.
    EXPECT_EQ(t.Connection.TestConnectInfo(true), "");
}

TEST(qorConnectionIBXTest, MissingDatabaseIsReported) {
    TQORConnectionIBX connection;
    connection.Name = "Target";
    std::vector<std::string> errors;
    connection.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    // With no attachment object, SetConnected, CreateDatabase and ReConnect each report the same
    // text once, which gives three identical messages named after the class and the connection's
    // Name.
    connection.SetConnected(true);
    EXPECT_FALSE(connection.CreateDatabase());
    connection.ReConnect("UTF8");
    EXPECT_EQ(errors, std::vector<std::string>(3, "TQORConnectionIBX(Target): Database not assigned."));

    // The attachment object going away leaves the connection without one.
    auto db = std::make_unique<TIBDatabase>();
    connection.SetDatabase(db.get());
    // Destroying the attachment object clears the connection's pointer, so Database() reads
    // nullptr and Connected is false instead of querying the freed object.
    db.reset();
    EXPECT_EQ(connection.Database(), nullptr);
    EXPECT_FALSE(connection.Connected());
}

// Detaching, and handing the connection another attachment object, commit its open transaction.
TEST(qorConnectionIBXTest, DetachOrAnotherAttachmentObjectCommitsTheOpenTransaction) {
    ScratchDatabase scratch;
    scratch.Execute("CREATE TABLE T (ID INTEGER)");
    Connected t(scratch.ConnectionString(), "UTF8");
    t.Connection.SetConnected(true);
    // The insert runs in the transaction that was opened on attach, and it is still uncommitted
    // here.
    t.Exec("INSERT INTO T VALUES (7)");
    // Cleared so that only the detach's events are compared.
    t.Events.clear();
    t.Connection.SetConnected(false);
    EXPECT_FALSE(t.Connection.Connected());
    EXPECT_FALSE(t.Connection.InTransaction());
    EXPECT_EQ(t.Events, (std::vector<std::string>{"BeforeDisconnect", "AfterDisconnect"}));
    EXPECT_EQ(t.Connection.TestConnectInfo(false), "") << "detached: no information";

    t.Connection.SetConnected(true);
    // Reading 7 back through a new attach shows that the detach committed the insert.
    EXPECT_EQ(t.Scalar("SELECT MAX(ID) FROM T"), 7);
    const std::string info = t.Connection.TestConnectInfo(true);
    // Lines end in "\r\n", so a single '\n' means the short text is one line.
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 1) << "version, and no client library named";

    t.Exec("INSERT INTO T VALUES (8)");
    auto other = NewAttachment(scratch.ConnectionString(), "UTF8");
    // SetDatabase is called while the second insert is still pending; no error is reported, and
    // the count of 2 after reattaching shows that the insert was committed.
    t.Connection.SetDatabase(other.get());
    EXPECT_FALSE(t.Connection.InTransaction());
    EXPECT_TRUE(t.Errors.empty());
    // This attach goes through the new object.
    t.Connection.SetConnected(true);
    EXPECT_EQ(t.Scalar("SELECT COUNT(*) FROM T"), 2) << "the second insert was committed";
}

// ReConnect attaches again whether the connection was attached or not.
TEST(qorConnectionIBXTest, ReConnectReplacesParametersOnlyForACharacterSet) {
    ScratchDatabase scratch;
    for (bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "while detached" : "while attached");
        Connected t(scratch.ConnectionString(), "UTF8");
        t.Connection.SetConnected(true);
        // Detaches when the pass asks for it and clears the events, so only the events of each
        // ReConnect are checked.
        const auto detachIfWanted = [&] {
            if (detached) t.Connection.SetConnected(false);
            t.Events.clear();
        };
        const std::vector<std::string> before = t.Database->Params;
        detachIfWanted();
        // An empty character set reattaches and leaves the parameter lines unchanged.
        t.Connection.ReConnect("");
        EXPECT_TRUE(t.Connection.Connected());
        EXPECT_EQ(t.Database->Params, before);
        EXPECT_FALSE(t.Connection.InTransaction()) << "the next StartTransaction starts it";

        // The role is set only in the options, and it reaches the parameter lines through the
        // rebuild that a character set triggers.
        t.Connection.ConnectionOptions().RoleName = "RDB$ADMIN";
        detachIfWanted();
        // Given a character set, ReConnect rebuilds the lines from the options in the order user,
        // password, role, lc_ctype.
        t.Connection.ReConnect("WIN1251");
        EXPECT_TRUE(t.Connection.Connected()) << (t.Errors.empty() ? "" : t.Errors[0]);
        EXPECT_EQ(t.Database->Params,
                  (std::vector<std::string>{"user_name=" + TestCredentials().user,
                                            "password=" + TestCredentials().password, "sql_role_name=RDB$ADMIN",
                                            "lc_ctype=WIN1251"}));
        EXPECT_TRUE(t.Events.empty()) << "ReConnect raises no events";
        EXPECT_TRUE(t.Errors.empty());
        // ReConnect leaves no transaction active, so one is started before the query.
        t.Connection.StartTransaction();
        auto q = t.Connection.CreateQuery();
        // The monitoring tables give the character set the attachment really uses, not the one its
        // parameters name.
        q->SQL().Add("SELECT C.RDB$CHARACTER_SET_NAME FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
                     "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
                     "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q->Open();
        // Trimmed because the system name column may be padded with blanks.
        EXPECT_EQ(qorTrim(q->Fields()[0].AsString()), "WIN1251");
    }
}

// Until page size and character set are set, only USER and PASSWORD appear; single quotes in the
// password are doubled, so it's becomes 'it''s', and the character set is written in upper case.
TEST(qorConnectionIBXTest, CreateDatabaseClauses) {
    TQORConnectionIBX connection;
    connection.ConnectionOptions().UserName = "SYSDBA";
    connection.ConnectionOptions().Password = "it's";
    EXPECT_EQ(connection.CreateDatabaseClauses(), (std::vector<std::string>{"USER 'SYSDBA'", "PASSWORD 'it''s'"}));
    connection.IBServerOptions().IBDatabaseOptions.PageSize = 16384;
    connection.IBServerOptions().SetDBCharSet("win1251");
    EXPECT_EQ(connection.CreateDatabaseClauses(),
              (std::vector<std::string>{"USER 'SYSDBA'", "PASSWORD 'it''s'", "PAGE_SIZE 16384",
                                        "DEFAULT CHARACTER SET WIN1251"}));
    // The character set name stands unquoted in the statement: nothing else may get in there.
    connection.IBServerOptions().SetDBCharSet("UTF8 COLLATION X");
    EXPECT_THROW(connection.CreateDatabaseClauses(), EIBError);
}

TEST(qorConnectionIBXTest, CreateDatabaseCreatesAndStaysAttached) {
    const std::string path = velmora::test::UniqueScratchPath("created");
    TIBDatabase db;
    TQORConnectionIBX connection;
    std::vector<std::string> errors;
    connection.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    connection.SetDatabase(&db);
    // Host and plain path are given separately, and CreateDatabase joins them for the attachment
    // object.
    TConnectionOptions& o = connection.ConnectionOptions();
    o.HostName = "127.0.0.1";
    o.DatabaseName = path;
    o.UserName = TestCredentials().user;
    o.Password = TestCredentials().password;
    connection.IBServerOptions().IBDatabaseOptions.PageSize = 16384;
    connection.IBServerOptions().SetDBCharSet("WIN1251");
    // CreateDatabase uses the clauses set above and leaves the connection attached when it
    // succeeds.
    ASSERT_TRUE(connection.CreateDatabase()) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(db.DatabaseName, "127.0.0.1:" + path);
    {
        TIBDatabaseInfo info;
        info.SetDatabase(&db);
        // Reading 16384 shows that the page size from the options reached the new database.
        EXPECT_EQ(info.Read().PageSize, 16384);
    }
    // Params are reset without lc_ctype, so the next attach has to learn the character set from
    // the database, which gives WIN1251.
    db.Params = {"user_name=" + o.UserName, "password=" + o.Password};
    connection.SetConnected(false);
    connection.SetConnected(true);
    EXPECT_EQ(connection.IBServerOptions().DBCharSet(), "WIN1251");
    connection.SetConnected(false);
    // The object is opened again on its own because DropDatabase is called on an attached object.
    db.Open();
    db.DropDatabase();
    EXPECT_FALSE(std::filesystem::exists(path));

    // An existing file is not overwritten: the server's text is reported.
    ScratchDatabase existing;
    o.DatabaseName = existing.Path();
    // The errors vector was still empty, so exactly one message comes from this refusal.
    EXPECT_FALSE(connection.CreateDatabase());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("exists"), std::string::npos) << errors[0];
}

TEST(qorConnectionIBXTest, AttachmentUserNamesCountEveryAttachment) {
    ScratchDatabase scratch;
    Connected first(scratch.ConnectionString(), "UTF8");
    Connected second(scratch.ConnectionString(), "UTF8");
    first.Connection.SetConnected(true);
    second.Connection.SetConnected(true);
    // Each connection's attachment is counted, including the other connection's.
    EXPECT_EQ(first.Connection.AttachmentUserNames().size(), 2u);
    second.Connection.SetConnected(false);
    EXPECT_EQ(first.Connection.AttachmentUserNames().size(), 1u);
}

// A plain path (no host) is opened by the client's embedded engine in this process: the
// connection works on a local file without a server. The file belongs to whoever runs this.
TEST(qorConnectionIBXTest, PlainPathAttachesThroughTheEmbeddedEngine) {
    const std::string path = velmora::test::UniqueScratchPath("embedded-connection");
    TIBDatabase db;
    db.SQLDialect = 3;
    TQORConnectionIBX connection;
    std::vector<std::string> errors;
    connection.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    connection.SetDatabase(&db);
    // There is no HostName, so the attachment object gets the plain path as its name.
    connection.ConnectionOptions().DatabaseName = path;
    // No password is set: the embedded engine is reached with the user name only.
    connection.ConnectionOptions().UserName = TestCredentials().user;
    connection.IBServerOptions().SetDBCharSet("UTF8");
    ASSERT_TRUE(connection.CreateDatabase()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(db.DatabaseName, path);
    // Params are cut down to the user line, so the reattach learns UTF8 from the database.
    db.Params = {"user_name=" + TestCredentials().user};
    connection.SetConnected(false);

    connection.SetConnected(true);
    ASSERT_TRUE(connection.Connected()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(connection.IBServerOptions().DBCharSet(), "UTF8");
    EXPECT_EQ(connection.IBServerOptions().IBDatabaseOptions.ODSMajorVersion, 12);
    auto q = connection.CreateQuery();
    q->SQL().Add("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q->Open();
    EXPECT_TRUE(q->Fields()[0].IsNull()) << "no network protocol: embedded";
    q.reset();
    connection.SetConnected(false);
    // The object is opened again directly so that the file can be dropped.
    db.Open();
    db.DropDatabase();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// With a host in the options the attachment object holds the full connection string and the
// options the plain database name: the "Connect to:" line names the host once, before and
// after CreateDatabase. An object naming another place than the options' host wins.
TEST(qorConnectionIBXTest, ConnectLineNamesTheHostOnce) {
    ScratchDatabase scratch;
    Connected t(scratch.ConnectionString(), "UTF8");
    TConnectionOptions& o = t.Connection.ConnectionOptions();
    // The host set here is the same one that the attachment's name already carries.
    o.HostName = "127.0.0.1";
    t.Connection.SetConnected(true);
    ASSERT_TRUE(t.Connection.Connected());
    EXPECT_EQ(t.Log.at(0), "Connect to: '" + scratch.ConnectionString() + "'...");
    // After attaching, the options hold the plain path while the object keeps the host, so the
    // host is not doubled in the log line.
    EXPECT_EQ(o.DatabaseName, scratch.Path());
    t.Connection.SetConnected(false);

    const std::string path = velmora::test::UniqueScratchPath("created-on-host");
    o.DatabaseName = path;
    // CreateDatabase joins the host and the plain path into the object's name and leaves the plain
    // path in the options.
    ASSERT_TRUE(t.Connection.CreateDatabase()) << (t.Errors.empty() ? "" : t.Errors[0]);
    EXPECT_EQ(t.Database->DatabaseName, "127.0.0.1:" + path);
    EXPECT_EQ(o.DatabaseName, path);
    t.Connection.SetConnected(false);
    t.Log.clear();
    t.Connection.SetConnected(true);
    ASSERT_TRUE(t.Connection.Connected()) << (t.Errors.empty() ? "" : t.Errors[0]);
    EXPECT_EQ(t.Log.at(0), "Connect to: '127.0.0.1:" + path + "'...");
    EXPECT_EQ(o.DatabaseName, path);
    // DBConnectionString rebuilds host and path from the options, and here the result matches the
    // object's name.
    EXPECT_EQ(t.Connection.DBConnectionString(), "127.0.0.1:" + path);
    t.Connection.SetConnected(false);
    t.Database->Open();
    t.Database->DropDatabase();

    // This host differs from the one in the object's name, so the object's full name is used for
    // both the log line and DBConnectionString.
    o.HostName = "elsewhere";
    t.Database->DatabaseName = scratch.ConnectionString();
    t.Log.clear();
    t.Connection.SetConnected(true);
    EXPECT_EQ(t.Log.at(0), "Connect to: '" + scratch.ConnectionString() + "'...");
    EXPECT_EQ(t.Connection.DBConnectionString(), scratch.ConnectionString());
}

// Attached, but the database information cannot be read: the error is reported, the
// attachment ends and OnAfterConnect is not raised.
TEST(qorConnectionIBXTest, FailingInformationReadDetachesWithoutAfterConnect) {
    ScratchDatabase scratch;
    Connected t(scratch.ConnectionString(), "UTF8");
    t.Connection.Transaction().Params = {"no_such_item"};  // the reading statement cannot start
    t.Connection.SetConnected(true);
    // The attach itself succeeded once; after that the connection detaches both itself and the
    // object again.
    EXPECT_EQ(t.Attaches, 1);
    EXPECT_FALSE(t.Connection.Connected());
    EXPECT_FALSE(t.Database->Connected());
    EXPECT_EQ(t.Events, (std::vector<std::string>{"BeforeConnect"}));
    ASSERT_FALSE(t.Errors.empty());
    EXPECT_NE(t.Errors.back().find("Unknown transaction parameter"), std::string::npos) << t.Errors.back();
    EXPECT_EQ(t.Log.size(), 1u) << "no server version line";
}
