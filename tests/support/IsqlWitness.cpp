/*
 * Turns isql-fb's metadata extract of a scratch database into text that compares equal between
 * databases holding the same metadata. RunExtractor captures the raw script, Statements cuts it
 * into blocks of one statement plus the comment lines before it, and ExtractedMetadata replaces
 * the database path, reorders the key clauses inside each CREATE TABLE, then sorts runs of
 * foreign-key, check and view blocks before joining everything back. Sorting compares whole joined
 * blocks, so block boundaries decide what moves together.
 */
#include "IsqlWitness.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velmora::test {

namespace {

using Block = std::vector<std::string>;  // one statement with the comment lines before it

// Strips spaces, tabs and carriage returns at both ends; an all-blank line gives an empty string,
// which callers treat as a line to drop.
std::string Trimmed(const std::string& aLine) {
    const auto first = aLine.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return aLine.substr(first, aLine.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& aText, const std::string& aPrefix) { return aText.rfind(aPrefix, 0) == 0; }

// The credentials go through ISC_USER and ISC_PASSWORD, overwriting any values already set, so
// they are not part of the command line.
std::string RunExtractor(const ScratchDatabase& aDb) {
    ::setenv("ISC_USER", TestCredentials().user.c_str(), 1);
    ::setenv("ISC_PASSWORD", TestCredentials().password.c_str(), 1);
    // Stderr is merged into the pipe so that the thrown message carries isql's error text.
    const std::string command = "isql-fb -x -ch UTF8 '" + aDb.ConnectionString() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("isql-fb could not be started");
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0, appending only the bytes actually read.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    // A nonzero exit status from pclose throws with all of the output read.
    if (::pclose(pipe) != 0) throw std::runtime_error("isql-fb -x failed: " + output);
    return output;
}

// The statements of the script, each with the comment lines before it; blank lines dropped.
std::vector<Block> Statements(const std::string& aScript) {
    std::vector<Block> blocks;
    Block current;
    // The terminator follows SET TERM lines: after "SET TERM ^ ;" a block ends only at a line
    // ending in "^".
    std::string term = ";";
    std::istringstream lines(aScript);
    for (std::string line; std::getline(lines, line);) {
        const std::string text = Trimmed(line);
        if (text.empty()) continue;
        current.push_back(line);
        // Only a comment opened and closed on the same line counts as a heading; it joins the next
        // statement, except the CREATE DATABASE heading, which closes a block of its own.
        const bool comment = StartsWith(text, "/*") && text.size() >= 4 && text.compare(text.size() - 2, 2, "*/") == 0;
        bool ends = text.compare(text.size() - term.size(), term.size(), term) == 0;
        if (StartsWith(text, "SET TERM ")) {
            // Takes the single character after "SET TERM "; the SET TERM line always forms a block
            // of its own.
            term = text.substr(9, 1);
            ends = true;
        } else if (comment) {
            // A heading comment belongs to the statement after it.
            ends = StartsWith(text, "/* CREATE DATABASE");
        }
        if (!ends) continue;
        blocks.push_back(std::move(current));
        current.clear();
    }
    // Lines after the last terminator still form a final block, so no text is lost.
    if (!current.empty()) blocks.push_back(std::move(current));
    return blocks;
}

std::string Joined(const Block& aBlock) {
    std::string text;
    for (const std::string& line : aBlock) text += line + "\n";
    return text;
}

// The key and unique clauses of a CREATE TABLE in name order, unnamed ones by their columns.
void SortKeyClauses(Block& aBlock) {
    // Only the first stretch of consecutive lines starting with PRIMARY KEY, UNIQUE or CONSTRAINT
    // is sorted; a later stretch stays as it is.
    auto isKey = [](const std::string& aLine) {
        const std::string text = Trimmed(aLine);
        return StartsWith(text, "PRIMARY KEY") || StartsWith(text, "UNIQUE") || StartsWith(text, "CONSTRAINT ");
    };
    auto first = std::find_if(aBlock.begin(), aBlock.end(), isKey);
    if (first == aBlock.end()) return;
    auto last = std::find_if_not(first, aBlock.end(), isKey);
    // Remembers whether the run's last line also closed the table, so that ending moves to
    // whatever line sorts last. Example: "UNIQUE (C0)," then "CONSTRAINT PK_T1 PRIMARY KEY (ID));"
    // become "CONSTRAINT PK_T1 PRIMARY KEY (ID)," then "UNIQUE (C0));".
    std::string end = Trimmed(*(last - 1));
    end = end.substr(end.size() - 2) == ");" ? ");" : ",";
    for (auto it = first; it != last; ++it) {
        std::string text = Trimmed(*it);
        // Lines are stored trimmed, so the sorted clauses lose their indentation.
        text = text.substr(0, text.size() - (text.substr(text.size() - 2) == ");" ? 2 : 1));
        *it = text;
    }
    std::sort(first, last);
    for (auto it = first; it != last; ++it) *it += (it + 1 == last ? end : ",");
}

// Sorts every run of consecutive blocks that aKind tells apart.
template <typename Kind>
void SortRuns(std::vector<Block>& aBlocks, Kind aKind) {
    for (auto it = aBlocks.begin(); it != aBlocks.end();) {
        if (!aKind(*it)) {
            ++it;
            continue;
        }
        auto end = std::find_if_not(it, aBlocks.end(), aKind);
        // Each run is sorted on its own; a non-matching block between two runs keeps each on its
        // side.
        std::sort(it, end, [](const Block& a, const Block& b) { return Joined(a) < Joined(b); });
        it = end;
    }
}

}  // namespace

std::string ExtractedMetadata(const ScratchDatabase& aDb) {
    std::vector<Block> blocks = Statements(RunExtractor(aDb));
    for (Block& block : blocks) {
        // The path is replaced before any sorting so the file name cannot change the order; only
        // its first occurrence in a line is replaced.
        for (std::string& line : block)
            if (const auto at = line.find(aDb.Path()); at != std::string::npos) line.replace(at, aDb.Path().size(), "<file>");
        if (std::any_of(block.begin(), block.end(), [](const std::string& l) { return StartsWith(Trimmed(l), "CREATE TABLE "); }))
            SortKeyClauses(block);
    }
    auto statement = [](const Block& aBlock) { return Joined(aBlock); };
    SortRuns(blocks, [&](const Block& b) {
        const std::string text = statement(b);
        // Only blocks whose first line is the ALTER TABLE qualify, so a statement led by a comment
        // line is not moved.
        return StartsWith(Trimmed(b.front()), "ALTER TABLE ") && text.find(" FOREIGN KEY ") != std::string::npos;
    });
    SortRuns(blocks, [&](const Block& b) {
        const std::string text = statement(b);
        return StartsWith(Trimmed(b.front()), "ALTER TABLE ") && text.find("CHECK (") != std::string::npos;
    });
    // View blocks start with their header comment, so each view moves together with it.
    SortRuns(blocks, [](const Block& b) { return StartsWith(Trimmed(b.front()), "/* View: "); });
    std::string text;
    for (const Block& block : blocks) text += Joined(block);
    return text;
}

}  // namespace velmora::test
