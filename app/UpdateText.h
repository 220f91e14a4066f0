// Text and file-name rules of the update tool: replace-all, password masking, time stamps,
// backup and script names, pane text and the server field (the version: ProgramVersion.h).
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace velmora {

// Every occurrence of aSearch (case-sensitive, left to right) replaced by aReplacement; the search
// resumes after the inserted replacement. An empty aSearch leaves the text as it is.
std::string StrReplaceAll(const std::string& aText, const std::string& aSearch, const std::string& aReplacement);

// Local time as "yymmdd_hhnnss", for example 230928_142501.
std::string TimeStamp(std::time_t aTime);
std::string TimeStampNow();

// "Backup/" + the target name with every ".fdb" stamped: Velmora.fdb -> Backup/Velmora_<stamp>.fdb.
std::string DatabaseBackupName(const std::string& sTargetDB, const std::string& aStamp);
// "Backup/" + program name + "_" + stamp + ".exe".
std::string ProgramBackupName(const std::string& sProgramName, const std::string& aStamp);
// "Backup/update_" + stamp + ".sql"; when that file exists already (two comparisons within one
// second, as in the console runner's steps 2 and 4), "Backup/update_" + stamp + "_2.sql" and so on:
// a saved update script is never overwritten.
std::string UpdateScriptName(const std::string& aStamp);
// "Backup/run_" + stamp + ".log": the record of every step of the run whose step 1 had that stamp
// (an unused name as for the update script).
std::string RunLogName(const std::string& aStamp);
// aName when no such file exists, else aName with "_2", "_3", ... before its extension: a file the
// tool writes never replaces one that is there.
std::string UnusedFileName(const std::string& aName);
// The backup folder of the working directory.
std::string BackupDirectory();

// True when aServer names only a server: a host name or IPv4 address, or an IPv6 address in
// brackets, optionally followed by "/" and a port or service name. Anything else would change
// which database file the connection string reaches.
bool IsValidServerName(const std::string& aServer);

}  // namespace velmora
