/*
 * Describes the Firebird servers tests run against and tracks which one is current. Firebird 3
 * settings come from ISC_USER and ISC_PASSWORD, or else from a password file. Firebird 5 settings
 * come only from its own environment variables. Each server is read once, on first use.
 * CurrentServer follows a process-wide pointer that ServerScope sets and restores.
 */
#include "TestServer.h"

#include <cstdlib>
#include <fstream>

namespace velmora::test {

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string ReadSettingFromFile(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line, value;
    while (std::getline(in, line)) {
        // The last line starting NAME= wins, and surrounding double quotes are stripped:
        // ISC_USER="SYSDBA" gives SYSDBA; a missing file or name gives an empty string.
        if (line.rfind(name + "=", 0) == 0) {
            value = line.substr(name.size() + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
        }
    }
    return value;
}

TestServer ReadFirebird3() {
    const std::string file = EnvOr("VELMORA_SYSDBA_FILE", "/etc/firebird/3.0/SYSDBA.password");
    TestServer s;
    s.Name = "Firebird3";
    s.Version = 3;
    s.Port = 3050;
    s.Isql = "isql-fb";
    s.Login.user = EnvOr("ISC_USER", "");
    s.Login.password = EnvOr("ISC_PASSWORD", "");
    if (s.Login.user.empty()) s.Login.user = ReadSettingFromFile(file, "ISC_USER");
    if (s.Login.password.empty()) s.Login.password = ReadSettingFromFile(file, "ISC_PASSWORD");
    // Only the user name has a default; an unset password stays empty.
    if (s.Login.user.empty()) s.Login.user = "SYSDBA";
    return s;
}

const TestServer*& Current() {
    static const TestServer* current = nullptr;
    return current;
}

}  // namespace

std::string TestServer::Prefix() const {
    return Port == 3050 ? std::string("127.0.0.1:") : "127.0.0.1/" + std::to_string(Port) + ":";
}

void PrintTo(const TestServer& aServer, std::ostream* aOut) { *aOut << aServer.Name << " on port " << aServer.Port; }

const TestServer& Firebird3Server() {
    static const TestServer server = ReadFirebird3();
    return server;
}

const TestServer* Firebird5Server() {
    static const TestServer server = [] {
        TestServer s;
        const std::string home = EnvOr("VELMORA_FB5_HOME", "");
        s.Name = "Firebird5";
        s.Version = 5;
        // A missing or non-numeric port becomes 0, which marks the server as not configured below.
        s.Port = std::atoi(EnvOr("VELMORA_FB5_PORT", "0").c_str());
        s.Login.user = EnvOr("VELMORA_FB5_USER", "");
        s.Login.password = EnvOr("VELMORA_FB5_PASSWORD", "");
        s.Isql = home.empty() ? std::string() : home + "/bin/isql";
        return s;
    }();
    const bool configured = !server.Isql.empty() && server.Port > 0 && !server.Login.user.empty() &&
                            !server.Login.password.empty();
    return configured ? &server : nullptr;
}

std::vector<TestServer> EndToEndServers() {
    std::vector<TestServer> servers{Firebird3Server()};
    if (const TestServer* fb5 = Firebird5Server()) servers.push_back(*fb5);
    return servers;
}

std::string ServerName(const TestServer& aServer) { return aServer.Name; }

const TestServer& CurrentServer() { return Current() ? *Current() : Firebird3Server(); }

// The scope keeps a pointer to aServer, so aServer must outlive it; nested scopes restore their
// predecessors in reverse order.
ServerScope::ServerScope(const TestServer& aServer) : fPrevious(Current()) { Current() = &aServer; }

ServerScope::~ServerScope() { Current() = fPrevious; }

}  // namespace velmora::test
