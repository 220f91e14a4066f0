/*
 * Prepares and writes script files. It masks the password in rendered lines, picks the data
 * script's encoding from the database character set, writes text as raw bytes, and strips a
 * leading UTF-8 byte-order mark. SaveScriptFile joins the lines and writes them through
 * SaveTextFile, which DropByteOrderMark also uses to rewrite a file in place.
 */
#include "qorScriptFile.h"

#include "qorEncoding.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace qor {

std::vector<std::string> ScriptLinesToSave(const std::vector<std::string>& aLines, const std::string& aPassword) {
    // Only lines beginning, after blanks, with CONNECT and a blank in any case lose their PASSWORD
    // clause. The clause is dropped from the already-masked text.
    static const std::regex connect(R"re(^\s*CONNECT\s)re", std::regex::icase);
    std::vector<std::string> saved;
    saved.reserve(aLines.size());
    for (const std::string& line : aLines) {
        const std::string masked = qor::qorMaskPassword(line, aPassword);
        saved.push_back(std::regex_search(masked, connect) ? qor::qorDropPasswordClause(masked) : masked);
    }
    return saved;
}

qor::TqorEncode ScriptEncoding(const std::string& aCharset) {
    const std::string charset = qor::qorUpperCase(aCharset);
    if (charset.empty() || charset == "UTF8" || charset == "UNICODE_FSS" || charset == "NONE") return qor::encUTF8;
    // Firebird's WIN125x are the code pages CP125x.
    const std::string page = charset.rfind("WIN", 0) == 0 ? "CP" + charset.substr(3) : charset;
    if (page == qor::qorUpperCase(qor::TqorEncoding::AnsiCodePage())) return qor::encANSI;
    throw std::runtime_error("Скрипт с SET NAMES " + aCharset + " не може да бъде записан");
}

void SaveScriptFile(const std::string& aFileName, const std::vector<std::string>& aLines, bool aAppend) {
    SaveTextFile(aFileName, qor::qorJoinLines(aLines), aAppend);
}

void SaveTextFile(const std::string& aFileName, const std::string& aBytes, bool aAppend) {
    // The absolute name is taken before writing, for both error messages.
    const std::string cannot = "\"" + std::filesystem::absolute(aFileName).string() + "\"";
    // Binary mode writes the joined line ends without translation. Without aAppend the file is
    // truncated.
    std::ofstream out(aFileName, std::ios::binary | (aAppend ? std::ios::app : std::ios::trunc));
    if (!out) throw std::runtime_error("Cannot create file " + cannot + ".");
    out << aBytes;
    out.close();
    // This is checked after close, so a failure while flushing is reported too.
    if (!out) throw std::runtime_error("Cannot write file " + cannot + ".");
}

bool DropByteOrderMark(const std::string& aFileName) {
    static const std::string bom = "\xEF\xBB\xBF";
    std::string bytes;
    {
        std::ifstream in(aFileName, std::ios::binary);
        if (!in) return true;  // no script written
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A file without the mark is left untouched. With it, the remaining bytes replace the file's
    // contents.
    if (!bytes.starts_with(bom)) return true;
    try {
        SaveTextFile(aFileName, bytes.substr(bom.size()));
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

}  // namespace qor
