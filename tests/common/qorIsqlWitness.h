// Firebird's own extractor as the witness that an updated target matches its master: the text of
// `isql-fb -x` for a scratch database, with the file name of the CREATE DATABASE comment replaced
// and blank lines dropped. (Databases with unnamed keys, foreign keys, checks or several views need
// the further orderings of the shared witness notes; the fixtures here have none of them.)
#pragma once

#include "ScratchDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qor::testkit {

inline std::string IsqlExtract(const velmora::test::ScratchDatabase& aDb) {
    const auto& credentials = velmora::test::TestCredentials();
    ::setenv("ISC_USER", credentials.user.c_str(), 1);
    ::setenv("ISC_PASSWORD", credentials.password.c_str(), 1);
    const std::string command = "isql-fb -x -ch UTF8 '" + aDb.ConnectionString() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("isql-fb could not be started");
    std::string raw;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) raw.append(buffer, n);

    std::istringstream lines(raw);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line.rfind("/* CREATE DATABASE '", 0) == 0) {
            const std::size_t end = line.find('\'', 20);
            if (end != std::string::npos) line = "/* CREATE DATABASE '<file>" + line.substr(end);
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace qor::testkit
