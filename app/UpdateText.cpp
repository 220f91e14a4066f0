/*
 * Provides the text and file-name helpers of the update tool. It has a replace-all, local time
 * stamps, names under the backup folder that never reuse an existing file, and a check that the
 * server field holds only a host with an optional port.
 */
#include "UpdateText.h"

#include <array>
#include <cctype>
#include <filesystem>

namespace velmora {

std::string StrReplaceAll(const std::string& aText, const std::string& aSearch, const std::string& aReplacement) {
    if (aSearch.empty()) return aText;
    std::string result;
    result.reserve(aText.size());
    std::size_t from = 0;
    // Each search starts just past the last match, so inserted text is never searched again. For
    // example, replacing "a" by "aa" in "aa" gives "aaaa".
    for (std::size_t at = aText.find(aSearch); at != std::string::npos; at = aText.find(aSearch, from)) {
        result.append(aText, from, at - from);
        result += aReplacement;
        from = at + aSearch.size();
    }
    result.append(aText, from, std::string::npos);
    return result;
}

std::string TimeStamp(std::time_t aTime) {
    std::tm local{};
    // The format yields 13 characters, well inside the zeroed 32-byte buffer.
    localtime_r(&aTime, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%y%m%d_%H%M%S", &local);
    return text.data();
}

std::string TimeStampNow() { return TimeStamp(std::time(nullptr)); }

std::string BackupDirectory() { return "Backup"; }

namespace {
std::string InBackup(const std::string& aName) {
    return (std::filesystem::path(BackupDirectory()) / aName).string();
}
}  // namespace

std::string DatabaseBackupName(const std::string& sTargetDB, const std::string& aStamp) {
    return InBackup(StrReplaceAll(sTargetDB, ".fdb", "_" + aStamp + ".fdb"));
}

std::string ProgramBackupName(const std::string& sProgramName, const std::string& aStamp) {
    return InBackup(sProgramName + "_" + aStamp + ".exe");
}

std::string UnusedFileName(const std::string& aName) {
    const std::filesystem::path path(aName);
    std::string name = aName;
    std::error_code ec;
    // Copies are numbered from 2, each built from the original stem. With a.sql and a_2.sql
    // present, a_2.sql is tried and then a_3.sql is returned. A failed existence check ends the
    // loop with the name in hand.
    for (int copy = 2; std::filesystem::exists(name, ec); ++copy) {
        std::filesystem::path next = path;
        next.replace_filename(path.stem().string() + "_" + std::to_string(copy) + path.extension().string());
        name = next.string();
    }
    return name;
}

std::string UpdateScriptName(const std::string& aStamp) { return UnusedFileName(InBackup("update_" + aStamp + ".sql")); }

std::string RunLogName(const std::string& aStamp) { return UnusedFileName(InBackup("run_" + aStamp + ".log")); }

bool IsValidServerName(const std::string& aServer) {
    // Everything before the first slash is the host and everything after it is the port. "db/3050"
    // passes, while "db/" and "/3050" fail.
    const std::size_t slash = aServer.find('/');
    const std::string host = aServer.substr(0, slash);
    if (slash != std::string::npos) {
        const std::string port = aServer.substr(slash + 1);
        if (port.empty()) return false;
        for (unsigned char c : port)
            if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    if (host.empty()) return false;
    // A bracketed host needs at least one character between the brackets, each a hex digit, colon
    // or dot, as in "[::1]".
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (std::size_t i = 1; i + 1 < host.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(host[i]);
            if (!std::isxdigit(c) && c != ':' && c != '.') return false;
        }
        return true;
    }
    // An unbracketed host may hold only letters, digits, dots, hyphens and underscores.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

}  // namespace velmora
