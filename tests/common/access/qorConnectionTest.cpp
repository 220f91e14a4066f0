// The connection abstraction without a server: connection strings, server information text,
// base behaviour and error reporting.
#include "qorConnection.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A connection that claims to be attached, so that the information text can be formatted.
class TAttachedConnection : public TQORCustomConnection {
public:
    // Reports dbInterBase so that the Firebird information lines are formatted, and its attached
    // flag lets the test switch the connected state.
    TAttachedConnection() { fDatabaseType = dbInterBase; }
    bool GetConnected() const override { return attached; }
    bool attached = true;
};

}  // namespace

TEST(qorConnectionTest, ConnectionStringByProtocol) {
    struct Case {
        TDatabaseType type;
        std::string host;
        int port;
        TQORProtocol protocol;
        std::string expected;
    } cases[] = {
        {dbInterBase, "srv", 3051, ptTCP, "srv/3051:C:\\Data\\Velmora.fdb"},
        {dbInterBase, "srv", 0, ptTCP, "srv:C:\\Data\\Velmora.fdb"},
        {dbInterBase, "srv", 3051, ptLocal, "srv/3051:C:\\Data\\Velmora.fdb"},
        {dbInterBase, "", 3051, ptTCP, "C:\\Data\\Velmora.fdb"},
        {dbInterBase, "srv", 0, ptNamedPipe, "\\\\srv\\C:\\Data\\Velmora.fdb"},
        {dbInterBase, "srv", 0, ptSPX, "srv@C:\\Data\\Velmora.fdb"},
        {dbMSSQL, "srv", 3051, ptTCP, "C:\\Data\\Velmora.fdb"},  // only Firebird joins the host
    };
    for (const Case& c : cases) {
        // Each case uses a fresh connection, so no option carries over from the one before.
        TQORCustomConnection connection;
        connection.SetDatabaseType(c.type);
        connection.ConnectionOptions().DatabaseName = "C:\\Data\\Velmora.fdb";
        connection.ConnectionOptions().HostName = c.host;
        connection.ConnectionOptions().Port = c.port;
        connection.ConnectionOptions().Protocol = c.protocol;
        EXPECT_EQ(connection.DBConnectionString(), c.expected);
    }
}

TEST(qorConnectionTest, ServerInformationTextHasPaddedLabels) {
    TAttachedConnection connection;
    connection.ConnectionOptions().DatabaseName = "srv:/data/velmora.fdb";
    connection.ConnectionOptions().ClientLibrary = "libfbclient.so.2";
    connection.IBServerOptions().SetDBCharSet("utf8");
    TIBDatabaseOptions& d = connection.IBServerOptions().IBDatabaseOptions;
    d.ServerVersion = "LI-V3.0.11.33637 Firebird 3.0";
    d.ODSMajorVersion = 12;
    d.ODSMinorVersion = 0;
    d.DBSQLDialect = 3;
    d.SweepInterval = 20000;
    d.PageSize = 8192;
    d.NumBuffers = 2048;
    d.ForcedWrites = 1;
    // Labels are padded to 14 characters before the colon; the buffers give 2048 × 8192 / 1024 =
    // 16384 Kb, ForcedWrites 1 reads On, and the unset read-only flag reads False.
    EXPECT_EQ(connection.TestConnectInfo(false),
              "LI-V3.0.11.33637 Firebird 3.0\r\n"
              "Client library: libfbclient.so.2\r\n"
              "Database name : srv:/data/velmora.fdb\r\n"
              "Character set : UTF8\r\n"
              "ODS version   : 12.0\r\n"
              "SQL Dialect   : 3\r\n"
              "Sweep interval: 20000\r\n"
              "Page size     : 8192\r\n"
              "Read-only     : False\r\n"
              "Forced writes : On\r\n"
              "Buffers       : 2048 pages (16384 Kb)\r\n");
    // The short form stops after the version and client library lines.
    EXPECT_EQ(connection.TestConnectInfo(true), "LI-V3.0.11.33637 Firebird 3.0\r\nClient library: libfbclient.so.2\r\n");

    // A server implementation is appended to the first line in parentheses.
    d.ServerImplementation = "Linux/AMD64";
    d.NumBuffers = 3;
    // 512 / 3 is integer division and gives 170, so the page size is 4266.
    d.PageSize = 4096 + 512 / 3;  // 3 × 4266 / 1024 = 12.498...: rounded to 12
    // An empty client library drops its line altogether.
    connection.ConnectionOptions().ClientLibrary.clear();
    const std::string full = connection.TestConnectInfo(false);
    EXPECT_EQ(full.substr(0, full.find("\r\n")), "LI-V3.0.11.33637 Firebird 3.0 (Linux/AMD64)");
    EXPECT_NE(full.find("Buffers       : 3 pages (12 Kb)\r\n"), std::string::npos) << full;
    EXPECT_EQ(full.find("Client library"), std::string::npos);

    d.ServerVersion.clear();
    EXPECT_EQ(connection.TestConnectInfo(false), "") << "nothing known, nothing shown";
    d.ServerVersion = "x";
    connection.attached = false;
    // Even with a version known, a detached connection shows nothing.
    EXPECT_EQ(connection.TestConnectInfo(false), "");
}

TEST(qorConnectionTest, BaseReportsAndLogs) {
    TAttachedConnection connection;
    std::vector<std::string> log, errors, events;
    connection.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
    connection.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    connection.OnBeforeConnect = [&](TObject*) { events.push_back("before"); };
    connection.OnAfterConnect = [&](TObject*) { events.push_back("after"); };
    // The quote in the name is doubled in the log line.
    connection.ConnectionOptions().DatabaseName = "/data/O'Hara.fdb";
    connection.IBServerOptions().IBDatabaseOptions.ServerVersion = "WI-V3.0";
    connection.DoBeforeConnect();
    connection.DoAfterConnect();
    EXPECT_EQ(log, (std::vector<std::string>{"Connect to: '/data/O''Hara.fdb'...", "Server version: WI-V3.0"}));
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

    // The base class has no CREATE DATABASE: it reports the text and returns false, and
    // CreateQuery gives no query.
    EXPECT_FALSE(connection.CreateDatabase());
    EXPECT_EQ(errors, (std::vector<std::string>{"CREATE DATABASE not implemented (TQORCustomConnection)."}));
    EXPECT_EQ(connection.CreateQuery(), nullptr);

    // Without a handler the text goes to the modal message box.
    std::string shown;
    // The handler is process-wide, so it is cleared again after use.
    SetShowMessageHandler([&](const std::string& t) { shown = t; });
    connection.OnErrorMessage = nullptr;
    connection.DoErrorMessage("boom");
    SetShowMessageHandler(nullptr);
    EXPECT_EQ(shown, "boom");
}

// Assign copies the database type, the connection type and both option sets, and the character set
// is stored upper-cased.
TEST(qorConnectionTest, AssignCopiesTypesAndOptions) {
    TQORCustomConnection a, b;
    a.SetDatabaseType(dbInterBase);
    a.SetConnectionType(cnIBX);
    a.ConnectionOptions().DatabaseName = "x.fdb";
    a.IBServerOptions().SQLDialect = 1;
    a.IBServerOptions().SetDBCharSet("win1251");
    b.Assign(a);
    EXPECT_EQ(b.DatabaseType(), dbInterBase);
    EXPECT_EQ(b.ConnectionType(), cnIBX);
    EXPECT_EQ(b.ConnectionOptions().DatabaseName, "x.fdb");
    EXPECT_EQ(b.IBServerOptions().SQLDialect, 1);
    EXPECT_EQ(b.IBServerOptions().DBCharSet(), "WIN1251");
}

TEST(qorConnectionTest, BaseQueryIsEmpty) {
    // A query with no connection has no fields or parameters: Eof is true, Open and Close only
    // toggle Active, and looking up a name throws EQORError.
    TQORQuery q;
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.ParamCheck());
    EXPECT_EQ(q.Params().Count(), 0);
    EXPECT_EQ(q.Fields().Count(), 0);
    q.Open();
    EXPECT_TRUE(q.Active());
    q.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.FieldByName("X"), EQORError);
    EXPECT_THROW(q.ParamByName("X"), EQORError);
}

TEST(qorConnectionTest, QueryForgetsADestroyedConnection) {
    auto connection = std::make_unique<TQORCustomConnection>();
    TQORQuery q(connection.get());
    EXPECT_EQ(q.Connection(), connection.get());
    // The query is told when its connection is destroyed, so Connection() returns nullptr instead
    // of the freed address.
    connection.reset();
    EXPECT_EQ(q.Connection(), nullptr);
}
