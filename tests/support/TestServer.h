// The servers the end-to-end cases run against: Firebird 3 on 127.0.0.1:3050 always, and Firebird 5
// (scripts/start-firebird5.sh) when its settings are in the environment. A test picks one with a
// ServerScope; scratch databases, attachments, isql and the tools' credentials then follow it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora::test {

// User name and password for test attachments.
struct Credentials {
    std::string user;
    std::string password;
};

struct TestServer {
    std::string Name;   // "Firebird3", "Firebird5": a test name suffix
    int Version = 3;    // the server's major version
    int Port = 3050;
    Credentials Login;
    std::string Isql;   // the server's own isql (its -x is the witness on that server)

    // How a database on this server is named: "127.0.0.1:" on the default port, else "127.0.0.1/PORT:".
    std::string Prefix() const;
};

// How a test report shows a server: its name and port, never its credentials.
void PrintTo(const TestServer& aServer, std::ostream* aOut);

// Firebird 3: ISC_USER / ISC_PASSWORD from the environment, else the SYSDBA.password file of
// Debian's firebird3.0 package.
const TestServer& Firebird3Server();
// Firebird 5: VELMORA_FB5_HOME, VELMORA_FB5_PORT, VELMORA_FB5_USER, VELMORA_FB5_PASSWORD
// (scripts/firebird5-env.sh); nullptr when they are not set.
const TestServer* Firebird5Server();
// Every server the end-to-end cases run on: Firebird 3, then Firebird 5 when it is configured.
std::vector<TestServer> EndToEndServers();
// For a parameterised test's name.
std::string ServerName(const TestServer& aServer);

// The server of the running test (Firebird 3 unless a ServerScope says otherwise).
const TestServer& CurrentServer();

// Makes aServer the current server while it lives.
class ServerScope {
public:
    explicit ServerScope(const TestServer& aServer);
    ~ServerScope();
    ServerScope(const ServerScope&) = delete;
    ServerScope& operator=(const ServerScope&) = delete;

private:
    const TestServer* fPrevious;
};

}  // namespace velmora::test
