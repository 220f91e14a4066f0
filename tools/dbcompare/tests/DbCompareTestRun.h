// Running the dbcompare program and isql from the tests: the credentials go through the
// environment only, the output is captured in scratch files.
#pragma once

#include "ScratchDatabase.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::test {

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

// The credentials the tool and isql take from the environment.
inline void ExportCredentials() {
    ::setenv("ISC_USER", TestCredentials().user.c_str(), 1);
    ::setenv("ISC_PASSWORD", TestCredentials().password.c_str(), 1);
}

// Runs a shell command with the credentials exported; its exit status.
inline int Shell(const std::string& aCommand) {
    ExportCredentials();
    const int status = std::system(aCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ToolResult RunTool(const std::string& aArgs) {
    const std::string out = UniqueScratchPath("dbcompare-out");
    const std::string err = UniqueScratchPath("dbcompare-err");
    ToolResult r;
    r.Exit = Shell(std::string(DBCOMPARE_EXE) + " " + aArgs + " >" + out + " 2>" + err + " </dev/null");
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

}  // namespace velmora::test
