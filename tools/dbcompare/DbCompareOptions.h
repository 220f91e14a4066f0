// The command line of dbcompare and where its user name and password come from.
#pragma once

#include "AdminOptions.h"
#include "UpdateSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace dbcompare {

struct TDbCompareOptions {
    std::string Master;      // host:path, host/port:path, or a local path (embedded engine)
    std::string Target;
    std::string OutputFile;  // empty: standard output
    std::optional<std::string> User;
    bool Execute = false;    // run the script against the target
    bool Check = false;      // exit 1 unless the target matches the master
    bool Verbose = false;    // the extraction and comparison log on standard error
    bool Help = false;
    TAdminOptions Admin;     // gate, plan, filters, reference data, version
    std::string RunScript;   // a saved script to execute against TARGET (no MASTER then)
    // Many targets: every TARGET of the command line and of --targets, in order (Target is the
    // first); each gets its own run, script and log in OutDir, and the run ends with a summary.
    std::vector<std::string> Targets;
    std::string TargetsFile;  // --targets FILE
    int Jobs = 0;             // target runs at a time; 0: the number of cores
    std::string OutDir;       // --out DIR
    bool Many = false;        // several targets, --targets, --out or --jobs: the many-target run
    std::string DataScriptFile;  // the data step's script; empty: Result.SQL in the working directory
};

// Reads the arguments (without the program name). False with aError set when they are not
// usable; a password is never accepted as an argument.
bool ParseArguments(const std::vector<std::string>& aArgs, TDbCompareOptions& aOptions, std::string& aError);

// The rules of a many-target run: --out is needed, -o and --run-script are refused, and each
// target obeys the rules of a run of its own. False with aError set.
bool CheckManyTargetArguments(const TDbCompareOptions& aOptions, std::string& aError);

std::string UsageText();

// "--name=value" or "--name value" (and "-o value") at aArgs[aIndex], moving aIndex past the
// value; false with aError set when the value is missing or empty.
bool TakeOptionValue(const std::vector<std::string>& aArgs, std::size_t& aIndex, const std::string& aName,
                     std::string& aValue, std::string& aError);
// aArg is the option aName, alone or as aName=value.
bool IsOption(const std::string& aArg, const char* aName);

struct TCredentials {
    std::string User;
    std::string Password;
};

// The update tool's rule (UpdateSettings.h: environment, settings files, the server's SYSDBA
// file), with the user name of --user in front of it.
TCredentials ResolveCredentials(const std::optional<std::string>& aUser, const velmora::TSettingsSources& aSources);

}  // namespace dbcompare
