// Running shell commands (isql-fb, gfix) from tests and benchmarks, with the test credentials
// in the environment the Firebird tools read them from.
#pragma once

#include "ScratchDatabase.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::test {

// The exit status of the command, -1 when it did not exit normally.
inline int Shell(const std::string& aCommand) {
    const int status = std::system(aCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadFile(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ISC_USER and ISC_PASSWORD for the Firebird tools.
inline void ExportCredentials() {
    ::setenv("ISC_USER", TestCredentials().user.c_str(), 1);
    ::setenv("ISC_PASSWORD", TestCredentials().password.c_str(), 1);
}

}  // namespace velmora::test
