// Running the dbcompare program in tests: its exit status and both output streams.
#pragma once

#include "IsqlExtract.h"
#include "ScratchDatabase.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dbcompare::testkit {

struct ToolResult {
    int Exit = -1;
    std::string Out, Err;
};

inline std::string ReadFile(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t Count(const std::string& aText, const std::string& aPart) {
    std::size_t n = 0;
    for (std::size_t pos = aText.find(aPart); pos != std::string::npos; pos = aText.find(aPart, pos + 1)) ++n;
    return n;
}

// Runs a shell command with the credentials exported; its exit status.
inline int Shell(const std::string& aCommand) {
    velmora::test::ExportCredentials();
    const int status = std::system(aCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// aMeanwhile: shell commands run while the tool runs in the background ($pid is the tool's).
inline ToolResult RunTool(const std::string& aArgs, const std::string& aMeanwhile = "") {
    velmora::test::ExportCredentials();
    const std::string out = velmora::test::UniqueScratchPath("dbcompare-out");
    const std::string err = velmora::test::UniqueScratchPath("dbcompare-err");
    ToolResult r;
    const std::string run = std::string(DBCOMPARE_EXE) + " " + aArgs + " >" + out + " 2>" + err + " </dev/null";
    r.Exit = Shell(aMeanwhile.empty() ? run : run + " & pid=$!; " + aMeanwhile + "; wait $pid");
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// The error lines of the tool's log: failed statements, and a run that could not go on.
inline std::vector<std::string> ErrorLines(const std::string& aLog) {
    std::vector<std::string> errors;
    std::istringstream in(aLog);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error:", 0) == 0 || line.find("statement(s) of the script failed") != std::string::npos)
            errors.push_back(line);
    return errors;
}

// Firebird's employee sample as its package ships it.
inline const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// The shell command that writes the employee sample for a database on aServer, its CREATE
// DATABASE left out. Firebird 4 and later refuse SUSPEND in a procedure without output parameters:
// there it reads EXIT, which is what SUSPEND does in such a procedure on Firebird 3.
inline std::string EmployeeScriptCommand(const velmora::test::TestServer& aServer) {
    std::string command = std::string("zcat ") + kEmployeeScript + " | grep -v -i '^create database'";
    if (aServer.Version >= 4)
        command += " | awk 'toupper($0) ~ /^CREATE PROCEDURE/ { head = 1; returns = 0 }"
                   " head && toupper($0) ~ /RETURNS/ { returns = 1 }"
                   " head && toupper($0) ~ /(^|[ )])AS[ \t]*$/ { head = 0 }"
                   " !head && !returns { sub(/SUSPEND;/, \"EXIT;\") } { print }'";
    return command;
}

// The employee sample loaded into aDb by its server's isql (its CREATE DATABASE left out), as
// written for aScriptFor's server (by default aDb's).
inline void LoadEmployee(const velmora::test::ScratchDatabase& aDb, const velmora::test::TestServer* aScriptFor = nullptr) {
    ASSERT_TRUE(std::filesystem::exists(kEmployeeScript)) << "package firebird3.0-examples";
    const std::string log = velmora::test::UniqueScratchPath("isql-log");
    const velmora::test::ServerScope scope(aDb.Server());
    ASSERT_EQ(Shell(EmployeeScriptCommand(aScriptFor ? *aScriptFor : aDb.Server()) + " | " + aDb.Server().Isql + " -q -b " +
                    aDb.ConnectionString() + " >" + log + " 2>&1"),
              0)
        << ReadFile(log);
    std::filesystem::remove(log);
}

// The extracted metadata of the employee sample in a form that does not depend on how its checks
// were typed: the sample writes "CHECK(" where the update writes "CHECK (", and the check
// statements, listed by their generated names, are sorted again once the spelling is the same.
inline std::string EmployeeMetadata(const velmora::test::ScratchDatabase& aDb) {
    std::string text = velmora::test::IsqlExtract(aDb);
    for (std::size_t at = 0; (at = text.find("CHECK(", at)) != std::string::npos; at += 7) text.replace(at, 6, "CHECK (");
    const std::string head = "/* Table constraints */\n";
    const std::size_t begin = text.find(head);
    if (begin == std::string::npos) return text;
    const std::size_t from = begin + head.size();
    const std::size_t to = text.find("\n/*", from);
    const std::string section = text.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    std::vector<std::string> statements;
    for (std::size_t at = 0; at < section.size();) {
        const std::size_t end = section.find(";\n", at);
        const std::size_t next = end == std::string::npos ? section.size() : end + 2;
        statements.push_back(section.substr(at, next - at));
        at = next;
    }
    std::sort(statements.begin(), statements.end());
    std::string sorted;
    for (const std::string& statement : statements) sorted += statement;
    return text.substr(0, from) + sorted + (to == std::string::npos ? "" : text.substr(to + 1));
}

// A test run once on each server of the end-to-end cases (Firebird 3, and Firebird 5 when it is
// configured): scratch databases, attachments, isql and the tools' credentials follow the server.
class OnEachServer : public ::testing::TestWithParam<velmora::test::TestServer> {
private:
    velmora::test::ServerScope fScope{GetParam()};
};

#define INSTANTIATE_ON_EACH_SERVER(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Servers, Suite, ::testing::ValuesIn(velmora::test::EndToEndServers()), \
                             [](const ::testing::TestParamInfo<velmora::test::TestServer>& aInfo) {     \
                                 return velmora::test::ServerName(aInfo.param);                       \
                             })

// The two fixture releases, each updated into the other: master and target of every direction.
struct FixtureDirection {
    const char* master;
    const char* target;
};
inline constexpr FixtureDirection kFixtureDirections[] = {{"catalog_new.sql", "catalog_old.sql"},
                                                          {"catalog_old.sql", "catalog_new.sql"},
                                                          {"code_new.sql", "code_old.sql"},
                                                          {"code_old.sql", "code_new.sql"}};

}  // namespace dbcompare::testkit
