#include "IsqlWitness.h"

#include "ScratchDatabase.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velmora::test {

namespace {

using Block = std::vector<std::string>;

std::string ReadWhole(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The extract cut at blank lines: one statement (with its header comment) a block.
std::vector<Block> Blocks(const std::string& aText) {
    std::vector<Block> blocks(1);
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        blocks.back().push_back(line);
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

bool StartsWith(const std::string& aText, const char* aHead) { return aText.rfind(aHead, 0) == 0; }

// Statements the server lists by a name it made up, or by creation order.
enum class TSortedKind { None, ForeignKey, Check, View };

TSortedKind KindOf(const Block& aBlock) {
    if (aBlock.empty()) return TSortedKind::None;
    if (StartsWith(aBlock[0], "/* View: ")) return TSortedKind::View;
    if (!StartsWith(aBlock[0], "ALTER TABLE ")) return TSortedKind::None;
    std::string text;
    for (const std::string& line : aBlock) text += line + "\n";
    if (text.find("FOREIGN KEY") != std::string::npos) return TSortedKind::ForeignKey;
    if (text.find("CHECK") != std::string::npos) return TSortedKind::Check;
    return TSortedKind::None;
}

// Key clauses at the end of CREATE TABLE (one a line) sorted; the separators moved off them.
void SortKeyClauses(Block& aBlock) {
    if (aBlock.empty() || aBlock[0].find("CREATE TABLE ") == std::string::npos) return;
    std::size_t first = aBlock.size();
    while (first > 1 && (StartsWith(aBlock[first - 1], "PRIMARY KEY") || StartsWith(aBlock[first - 1], "UNIQUE") ||
                         StartsWith(aBlock[first - 1], "CONSTRAINT ")))
        --first;
    if (aBlock.size() - first < 2) return;
    std::vector<std::string> clauses;
    for (std::size_t i = first; i < aBlock.size(); ++i) {
        std::string c = aBlock[i];
        if (c.ends_with(");")) c.resize(c.size() - 2);
        else if (c.ends_with(",")) c.pop_back();
        clauses.push_back(c);
    }
    std::sort(clauses.begin(), clauses.end());
    for (std::size_t i = 0; i < clauses.size(); ++i)
        aBlock[first + i] = clauses[i] + (i + 1 == clauses.size() ? ");" : ",");
}

}  // namespace

void ExportCredentials() {
    ::setenv("ISC_USER", TestCredentials().user.c_str(), 1);
    ::setenv("ISC_PASSWORD", TestCredentials().password.c_str(), 1);
}

std::string IsqlExtract(const std::string& aConnectionString) {
    ExportCredentials();
    const std::string out = UniqueScratchPath("isql-extract");
    const std::string err = UniqueScratchPath("isql-extract-err");
    const int status =
        std::system(("isql-fb -x -ch UTF8 '" + aConnectionString + "' >'" + out + "' 2>'" + err + "' </dev/null").c_str());
    std::string text = ReadWhole(out);
    const std::string errors = ReadWhole(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !errors.empty())
        throw std::runtime_error("isql-fb -x " + aConnectionString + " failed: " + errors);
    return text;
}

std::string NormalisedExtract(const std::string& aExtract) {
    std::vector<Block> blocks = Blocks(aExtract);
    static const std::regex databaseFile(R"(CREATE DATABASE '[^']*')");
    for (Block& block : blocks) {
        for (std::string& line : block) line = std::regex_replace(line, databaseFile, "CREATE DATABASE '<file>'");
        SortKeyClauses(block);
    }
    for (std::size_t i = 0; i < blocks.size();) {
        const TSortedKind kind = KindOf(blocks[i]);
        std::size_t end = i + 1;
        while (kind != TSortedKind::None && end < blocks.size() && KindOf(blocks[end]) == kind) ++end;
        std::sort(blocks.begin() + static_cast<std::ptrdiff_t>(i), blocks.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    std::string text;
    for (const Block& block : blocks)
        for (const std::string& line : block) text += line + "\n";
    return text;
}

std::string WitnessOf(const std::string& aConnectionString) { return NormalisedExtract(IsqlExtract(aConnectionString)); }

}  // namespace velmora::test
