/*
 * Reads the list of targets, gives each a file name, and computes keys that show when two targets
 * reach the same database. TargetFileNames passes each target through SafeFileName and adds
 * numeric suffixes, checked against a set of upper-cased names. DatabaseKey splits a connection
 * string with Spell, and KeyOf turns it into a key: a canonical file path for local databases, or
 * lower-case host, port and normalised path for remote ones. The two-argument DatabaseKey puts the
 * file the server reported in place of the path before the key is made.
 */
#include "TargetList.h"

#include "ScriptSide.h"

#include "qorUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace dbcompare {

namespace fs = std::filesystem;

bool ReadTargetsFile(const std::string& aFile, std::vector<std::string>& aTargets, std::string& aError) {
    std::ifstream in(aFile, std::ios::binary);
    if (!in) {
        aError = "the targets file " + aFile + " cannot be read";
        return false;
    }
    // The loop stops at end of file or on a failure, and either one sets failbit; only badbit
    // below marks a real read error.
    for (std::string line; std::getline(in, line);) {
        const std::string target = qor::qorTrim(line);
        // The '#' test runs on the trimmed text, so an indented comment line is skipped too.
        if (target.empty() || target[0] == '#') continue;
        aTargets.push_back(target);
    }
    if (in.bad()) {
        aError = "the targets file " + aFile + " cannot be read";
        return false;
    }
    return true;
}

// Example: "host/3050:/db/x.fdb" keeps "host", turns '/' into '_', keeps "3050", turns ":/" into
// one '_', and so on, giving "host_3050_db_x.fdb".
std::string SafeFileName(const std::string& aTarget) {
    std::string name;
    bool gap = false;
    for (const char c : aTarget) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 0x80) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        if (!keep) {
            gap = true;
            continue;
        }
        // No '_' is added while the name is still empty, so leading separators vanish: "/db" gives
        // "db".
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += c;
    }
    const auto trim = [](char c) { return c == '_' || c == '.'; };
    while (!name.empty() && trim(name.front())) name.erase(name.begin());
    while (!name.empty() && trim(name.back())) name.pop_back();
    // name[100] is the first byte cut off. If it is a continuation byte, the cut falls inside a
    // character, so end moves back to that character's lead byte. Example: a 3-byte character at
    // bytes 99–101 gives end 99.
    if (name.size() > 100) {
        std::size_t end = 100;
        // Not inside a character: a continuation byte is 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
        while (!name.empty() && trim(name.back())) name.pop_back();
    }
    // Trimming can empty the name, as with "..", "." or "::", and "target" is used then.
    return name.empty() ? "target" : name;
}

std::vector<std::string> TargetFileNames(const std::vector<std::string>& aTargets) {
    std::vector<std::string> names;
    std::set<std::string> taken;  // upper case: file systems that ignore case see one file
    for (const std::string& target : aTargets) {
        const std::string base = SafeFileName(target);
        std::string name = base;
        // The loop tests the candidate, not the base, so a suffix that an earlier target already
        // has is skipped. Example: "a:b", "A/B" gives "a_b" and "A_B-2".
        for (int n = 2; taken.count(qor::qorUpperCase(name)) > 0; ++n) name = base + "-" + std::to_string(n);
        taken.insert(qor::qorUpperCase(name));
        names.push_back(name);
    }
    return names;
}

namespace {

std::string CanonicalFile(const std::string& aPath) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(aPath, ec), ec);
    // If either filesystem call fails, the key falls back to the path normalised as written.
    return ec ? fs::path(aPath).lexically_normal().string() : canonical.string();
}

bool IsThisMachine(const std::string& aHost) {
    const std::string host = qor::qorLowerCase(aHost);
    // The comparison is made after lower-casing, so "LOCALHOST" matches; an empty host means a
    // local path.
    return host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

}  // namespace

namespace {

// A connection string taken apart: host (empty for a local path), port and path.
struct TSpelling {
    bool HasHost = false;
    std::string Host, Port = "3050", Path;
};

TSpelling Spell(const std::string& aTarget) {
    TSpelling s;
    const std::size_t colon = aTarget.find(':');
    // host:path or host/port:path; a path that begins with '/' or '.' is local, whatever it holds.
    s.HasHost = colon != std::string::npos && colon > 0 && aTarget[0] != '/' && aTarget[0] != '.';
    if (!s.HasHost) {
        s.Path = aTarget;
        return s;
    }
    // The string is split at the first colon only, so the path keeps any later colons.
    s.Host = aTarget.substr(0, colon);
    if (const std::size_t p = s.Host.find('/'); p != std::string::npos) {
        s.Port = s.Host.substr(p + 1);
        s.Host = s.Host.substr(0, p);
        if (s.Port.empty() || qor::qorLowerCase(s.Port) == "gds_db") s.Port = "3050";
    }
    s.Path = aTarget.substr(colon + 1);
    return s;
}

std::string KeyOf(const TSpelling& aSpelling) {
    // A this-machine host is keyed as a file only when its path starts with '/'. Then
    // "localhost:/db/a.fdb" and "/db/a.fdb" give the same key whatever the port, while a relative
    // name stays a db: key.
    if (!aSpelling.HasHost || (IsThisMachine(aSpelling.Host) && !aSpelling.Path.empty() && aSpelling.Path[0] == '/'))
        return "file:" + CanonicalFile(aSpelling.Path);
    return "db:" + qor::qorLowerCase(aSpelling.Host) + "/" + aSpelling.Port + ":" +
           fs::path(aSpelling.Path).lexically_normal().string();
}

}  // namespace

std::string DatabaseKey(const std::string& aTarget) {
    const std::string target = qor::qorTrim(aTarget);
    // Script files are checked first, so a script path that holds ':' is never split as host:path.
    if (IsScriptFile(target)) return "file:" + CanonicalFile(target);
    return KeyOf(Spell(target));
}

std::string DatabaseKey(const std::string& aTarget, const std::string& aServerFile) {
    if (aServerFile.empty()) return DatabaseKey(aTarget);
    TSpelling spelling = Spell(qor::qorTrim(aTarget));
    // Host and port still come from the target, so "localhost:alias" with server file "/db/a.fdb"
    // becomes a file: key.
    spelling.Path = aServerFile;
    return KeyOf(spelling);
}

}  // namespace dbcompare
