// The targets of a many-target run: the list of a --targets file, the file names their scripts
// and logs get in the --out folder, and which of them name the same database.
#pragma once

#include <string>
#include <vector>

namespace dbcompare {

// The targets of aFile, one per line in order; blank lines and lines whose first character
// (after blanks) is '#' are left out. False with aError set when the file cannot be read.
bool ReadTargetsFile(const std::string& aFile, std::vector<std::string>& aTargets, std::string& aError);

// A file name made from a target: letters, digits, '.', '-', '_' and the bytes of non-ASCII
// characters are kept, every other run of characters (separators, ':', '/', '\\', blanks) becomes
// one '_'; no leading or trailing '_' or '.', at most 100 bytes (whole characters), "target" when
// nothing is left. It never names a folder: no separator, no "." or "..".
std::string SafeFileName(const std::string& aTarget);

// SafeFileName of each target, made unique among them (ignoring case) by "-2", "-3", ... in order.
std::vector<std::string> TargetFileNames(const std::vector<std::string>& aTargets);

// Which database a target names, as far as its spelling tells: a script file or a database on
// this machine (a local path, or localhost, 127.0.0.1 or ::1 at any port) by its file's canonical
// path, a database on another host by the lower-case host, the port (3050 when none is given) and
// the path with "." and ".." resolved. Two targets with the same key are the same database.
std::string DatabaseKey(const std::string& aTarget);
// The same with the path replaced by aServerFile, the file the server says it opened for the
// target (an alias resolved); DatabaseKey(aTarget) when aServerFile is empty.
std::string DatabaseKey(const std::string& aTarget, const std::string& aServerFile);

}  // namespace dbcompare
