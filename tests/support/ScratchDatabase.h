// Scratch databases on the real Firebird server for tests and benchmarks.
#pragma once

#include "TestServer.h"

#include <cstdint>
#include <string>

namespace velmora::test {

// User name and password for test attachments on the current server (TestServer.h).
const Credentials& TestCredentials();

// Directory (writable by the server) that holds scratch database files.
std::string ScratchDirectory();

// Creates a uniquely named database on the current server (or on the one given) and drops it
// when destroyed.
class ScratchDatabase {
public:
    // charset: default character set of the new database ("" for none); dialect 1 or 3.
    explicit ScratchDatabase(const std::string& charset = "UTF8", int dialect = 3, int pageSize = 8192);
    explicit ScratchDatabase(const TestServer& server, const std::string& charset = "UTF8", int dialect = 3,
                             int pageSize = 8192);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& Path() const { return fPath; }
    // "127.0.0.1:" + path (or "127.0.0.1/PORT:" + path), the way the engine and the tool name a database.
    std::string ConnectionString() const { return fServer.Prefix() + fPath; }
    const TestServer& Server() const { return fServer; }

    // Runs one statement in its own transaction through the bare client (for fixtures).
    void Execute(const std::string& sql) const;
    // Runs a script of statements separated by ";" lines ending (no SET TERM support).
    void ExecuteAll(const std::string& script) const;

private:
    TestServer fServer;
    std::string fPath;
    int fDialect;
};

// Returns a fresh file path in the scratch directory (no database created).
std::string UniqueScratchPath(const std::string& stem);

// Formats the client's status vector as text; "" when it holds no error.
std::string StatusText(const std::intptr_t* status);

}  // namespace velmora::test
