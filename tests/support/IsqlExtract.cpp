/*
 * Runs the server's own isql to extract a database's metadata and turns the output into a witness
 * text that tests can compare for equality. Before each isql run, the server's credentials are
 * exported to the environment. The output is split into statements at their terminators. Within
 * each CREATE TABLE, consecutive primary key and unique clauses are sorted. Consecutive views,
 * foreign-key ALTER TABLEs and check ALTER TABLEs are sorted within their runs, and everything
 * else keeps isql's order.
 */
#include "IsqlExtract.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velmora::test {

namespace {

std::string ReadFile(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the server's own isql with its credentials in the environment; its output (both streams) in
// aOutput.
int RunIsql(const TestServer& aServer, const std::string& aArgs, std::string& aOutput) {
    // isql takes its login from ISC_USER and ISC_PASSWORD, so they are set before the call.
    ExportCredentials(aServer);
    const std::string out = UniqueScratchPath("isql-out");
    // Reading stdin from /dev/null keeps isql from waiting for input; both streams go to the same
    // file.
    const int status = std::system((aServer.Isql + " " + aArgs + " >'" + out + "' 2>&1 </dev/null").c_str());
    aOutput = ReadFile(out);
    std::filesystem::remove(out);
    // The exit status, or -1 when the process did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A line of only spaces, tabs and CRs becomes empty.
std::string Trimmed(const std::string& aLine) {
    const auto first = aLine.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return aLine.substr(first, aLine.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& aText, const char* aPrefix) { return aText.rfind(aPrefix, 0) == 0; }

// Runs of consecutive entries for which aKind gives the same non-zero kind are sorted.
template <typename TKind>
void SortRuns(std::vector<std::string>& aItems, TKind aKind) {
    // Traced: kinds [0,1,1,0,1] sort items 1–2 together. Items 0, 3 and 4 each form a run of one
    // and stay where they were.
    for (std::size_t i = 0; i < aItems.size();) {
        const int kind = aKind(aItems[i]);
        std::size_t j = i + 1;
        while (kind != 0 && j < aItems.size() && aKind(aItems[j]) == kind) ++j;
        std::sort(aItems.begin() + static_cast<std::ptrdiff_t>(i), aItems.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
}

// The key clauses of a CREATE TABLE: one line each, without the "," or ");" that ends them.
std::string WithSortedKeyClauses(const std::string& aStatement) {
    std::vector<std::string> lines;
    std::istringstream in(aStatement);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        // Removing the trailing ",", or a ");" on a line with no "(", lets a clause sort the same
        // whether or not it was the last one.
        if (line.ends_with(");") && line.find('(') == std::string::npos) line.resize(line.size() - 2);
        else if (line.ends_with(",")) line.pop_back();
        lines.push_back(line);
    }
    SortRuns(lines, [](const std::string& aLine) {
        // Named and unnamed primary key and unique clauses are kind 1; column lines are kind 0 and
        // keep their order.
        const bool key = StartsWith(aLine, "PRIMARY KEY") || StartsWith(aLine, "UNIQUE") ||
                         (StartsWith(aLine, "CONSTRAINT ") && (aLine.find(" PRIMARY KEY") != std::string::npos ||
                                                               aLine.find(" UNIQUE") != std::string::npos));
        return key ? 1 : 0;
    });
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

void ExportCredentials() { ExportCredentials(CurrentServer()); }

void ExportCredentials(const TestServer& aServer) {
    ::setenv("ISC_USER", aServer.Login.user.c_str(), 1);
    ::setenv("ISC_PASSWORD", aServer.Login.password.c_str(), 1);
}

bool RunIsqlScript(const ScratchDatabase& aDb, const std::string& aScriptFile, const std::string& aCharSet,
                   std::string& aOutput) {
    // -ch is passed only when a character set is given; any non-zero isql exit counts as failure.
    const std::string charset = aCharSet.empty() ? "" : "-ch " + aCharSet + " ";
    return RunIsql(aDb.Server(), "-q -b " + charset + "-i '" + aScriptFile + "' '" + aDb.ConnectionString() + "'", aOutput) == 0;
}

std::string IsqlExtract(const ScratchDatabase& aDb) { return WitnessOf(aDb.ConnectionString(), aDb.Server()); }

std::string WitnessOf(const std::string& aConnectionString) { return WitnessOf(aConnectionString, CurrentServer()); }

std::string WitnessOf(const std::string& aConnectionString, const TestServer& aServer) {
    std::string output;
    // A failed extraction throws with isql's output, rather than returning a witness.
    if (RunIsql(aServer, "-x '" + aConnectionString + "'", output) != 0)
        throw std::runtime_error(aServer.Isql + " -x failed: " + output);
    // Statements end with a line ending in ";" (or "^" inside SET TERM); comment lines before a
    // statement belong to it.
    std::vector<std::string> statements;
    std::string current;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // CRs are dropped so that line endings do not change the witness.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trimmed(line).empty()) continue;
        // This comment holds the database file path, which differs between databases. It is
        // replaced with fixed text and closes a statement of its own.
        if (StartsWith(Trimmed(line), "/* CREATE DATABASE '")) line = "/* CREATE DATABASE <file> */";
        current += line + "\n";
        const std::string end = Trimmed(line);
        if (end.ends_with(";") || end.ends_with("^") || StartsWith(line, "/* CREATE DATABASE")) {
            statements.push_back(current);
            current.clear();
        }
    }
    // Trailing text with no terminator is kept as a last statement.
    if (!current.empty()) statements.push_back(current);
    for (std::string& statement : statements)
        if (statement.find("CREATE TABLE ") != std::string::npos) statement = WithSortedKeyClauses(statement);
    SortRuns(statements, [](const std::string& aStatement) {
        // Classified by the statement itself, after the comment lines before it.
        std::size_t start = 0;
        // Leading comment lines are skipped, so the statement is classified by its first real
        // line.
        while (StartsWith(aStatement.substr(start), "/*") && aStatement.find('\n', start) != std::string::npos)
            start = aStatement.find('\n', start) + 1;
        const std::string body = aStatement.substr(start);
        if (StartsWith(body, "CREATE VIEW ")) return 1;
        if (!StartsWith(body, "ALTER TABLE ")) return 0;
        // A foreign-key ALTER TABLE is kind 2 and a check is kind 3; other ALTER TABLEs keep their
        // place.
        if (body.find(" FOREIGN KEY ") != std::string::npos) return 2;
        if (body.find("CHECK") != std::string::npos) return 3;
        return 0;
    });
    std::string text;
    for (const std::string& statement : statements) text += statement;
    return text;
}

}  // namespace velmora::test
