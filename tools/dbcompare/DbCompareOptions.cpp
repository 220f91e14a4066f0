/*
 * Parses dbcompare's command line into TDbCompareOptions, checks it, and resolves its credentials.
 * ParseArguments walks the arguments once, treating each as a flag, an option with a value read
 * through TakeValue, an administrator option passed to TakeAdminOption, or a database name.
 * Afterwards it adds the --targets file, decides whether this is a many-target run and checks the
 * database count. A many-target run then goes through CheckManyTargetArguments, which applies the
 * single-run rules to each target.
 */
#include "DbCompareOptions.h"

#include "ScriptSide.h"
#include "TargetList.h"

#include "qorUtils.h"


namespace dbcompare {

namespace {

// "--name=value" or "--name value" (and "-o value"); false when the value is missing.
bool TakeValue(const std::vector<std::string>& aArgs, std::size_t& aIndex, const std::string& aName,
               std::string& aValue, std::string& aError) {
    // The value is either the text after '=' or the next argument, whatever that argument looks
    // like: for "-o --execute" the output file becomes "--execute". An "--output=" with nothing
    // after the '=' is refused like a missing value.
    const std::string& arg = aArgs[aIndex];
    if (arg.size() > aName.size() && arg.compare(0, aName.size(), aName) == 0 && arg[aName.size()] == '=') {
        aValue = arg.substr(aName.size() + 1);
    } else if (aIndex + 1 < aArgs.size()) {
        aValue = aArgs[++aIndex];
    } else {
        aError = "option " + aName + " needs a value";
        return false;
    }
    if (aValue.empty()) {
        aError = "option " + aName + " needs a value";
        return false;
    }
    return true;
}

// True for the bare option or the option followed by '='. So "--out" and "--out=DIR" match "--out"
// but "--output" does not, and the shared prefix cannot mix the two up.
bool Is(const std::string& aArg, const char* aName) {
    const std::string name = aName;
    return aArg == name || (aArg.size() > name.size() && aArg.compare(0, name.size(), name) == 0 && aArg[name.size()] == '=');
}

}  // namespace

bool TakeOptionValue(const std::vector<std::string>& aArgs, std::size_t& aIndex, const std::string& aName,
                     std::string& aValue, std::string& aError) {
    return TakeValue(aArgs, aIndex, aName, aValue, aError);
}

bool IsOption(const std::string& aArg, const char* aName) { return Is(aArg, aName); }

bool ParseArguments(const std::vector<std::string>& aArgs, TDbCompareOptions& aOptions, std::string& aError) {
    std::vector<std::string> databases;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& arg = aArgs[i];
        // Anything not starting with '-', an empty argument, a lone '-' and everything after "--"
        // is a database name, kept in order; the first is MASTER unless --run-script is given.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            databases.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            aOptions.Help = true;
        } else if (arg == "--execute") {
            aOptions.Execute = true;
        } else if (arg == "--check") {
            aOptions.Check = true;
        } else if (arg == "-v" || arg == "--verbose") {
            aOptions.Verbose = true;
        } else if (arg == "-o" || Is(arg, "--output")) {
            if (!TakeValue(aArgs, i, arg == "-o" ? "-o" : "--output", aOptions.OutputFile, aError)) return false;
        } else if (Is(arg, "--targets")) {
            if (!TakeValue(aArgs, i, "--targets", aOptions.TargetsFile, aError)) return false;
        } else if (Is(arg, "--out")) {
            if (!TakeValue(aArgs, i, "--out", aOptions.OutDir, aError)) return false;
        } else if (Is(arg, "--jobs") || arg == "-j") {
            std::string jobs;
            if (!TakeValue(aArgs, i, arg == "-j" ? "-j" : "--jobs", jobs, aError)) return false;
            // Only digits, and at most four of them, so std::stoi cannot overflow; TakeValue has
            // already refused an empty value. "8" gives 8 runs, while "0", "-3" and "12345" are
            // refused.
            if (jobs.find_first_not_of("0123456789") != std::string::npos || jobs.size() > 4 || std::stoi(jobs) < 1) {
                aError = "option --jobs needs a number of target runs at a time (1 or more)";
                return false;
            }
            aOptions.Jobs = std::stoi(jobs);
        } else if (Is(arg, "--run-script")) {
            if (!TakeValue(aArgs, i, "--run-script", aOptions.RunScript, aError)) return false;
        } else if (Is(arg, "--user")) {
            std::string user;
            if (!TakeValue(aArgs, i, "--user", user, aError)) return false;
            aOptions.User = user;
        } else if (Is(arg, "--password") || arg == "-p") {
            // A password on the command line is visible to every user of the machine.
            aError = "the password is not taken from the command line: set ISC_PASSWORD or the settings file";
            return false;
        } else if (const TTaken taken = TakeAdminOption(aArgs, i, aOptions.Admin, aError); taken != TTaken::No) {
            if (taken == TTaken::Error) return false;
        } else {
            aError = "unknown option " + arg;
            return false;
        }
    }
    // Help and version return here, before the targets file is read or any database count is
    // checked, so "dbcompare -h" needs no MASTER or TARGET.
    if (aOptions.Help || aOptions.Admin.Version) return true;
    if (!aOptions.TargetsFile.empty()) {
        std::vector<std::string> listed;
        if (!ReadTargetsFile(aOptions.TargetsFile, listed, aError)) return false;
        databases.insert(databases.end(), listed.begin(), listed.end());
    }
    // A many-target run follows from the options or from the count: "MASTER T1 T2" is three names
    // and so a many-target run. With --run-script, extra names are not counted here and are
    // refused below as too many.
    aOptions.Many = (aOptions.RunScript.empty() && databases.size() > 2) || !aOptions.TargetsFile.empty() ||
                    !aOptions.OutDir.empty() || aOptions.Jobs > 0;
    // The administrator options are checked before the database count, so their message comes
    // first when both are wrong; an empty string means they passed.
    if (aError = CheckAdminOptions(aOptions.Admin, aOptions.Execute, aOptions.Many); !aError.empty()) return false;
    // Example: --run-script FILE A B leaves two names where one is wanted and fails with "too many
    // arguments". A plain run with only MASTER fails with "MASTER and TARGET are required".
    const std::size_t wanted = aOptions.RunScript.empty() ? 2 : 1;  // --run-script FILE TARGET
    if (databases.size() < wanted || (databases.size() > wanted && !aOptions.RunScript.empty())) {
        aError = databases.size() < wanted ? (wanted == 2 ? "MASTER and TARGET are required" : "TARGET is required")
                                           : "too many arguments";
        return false;
    }
    // A name that trims to nothing, such as a quoted run of spaces, is refused rather than passed
    // on as a database.
    for (const std::string& db : databases)
        if (qor::qorTrim(db).empty()) {
            aError = "a database name is empty";
            return false;
        }
    aOptions.Master = wanted == 2 ? databases[0] : std::string();
    aOptions.Targets.assign(databases.begin() + (wanted == 2 ? 1 : 0), databases.end());
    // The count check above leaves at least one target, so front() always has an element.
    aOptions.Target = aOptions.Targets.front();
    if (aOptions.Many) return CheckManyTargetArguments(aOptions, aError);
    return CheckScriptArguments(aOptions, aError);
}

// Only the first broken rule is reported: --run-script, then a missing --out, then -o.
bool CheckManyTargetArguments(const TDbCompareOptions& aOptions, std::string& aError) {
    if (!aOptions.RunScript.empty())
        aError = "--run-script runs one saved script against one TARGET: it takes no --targets, --out or --jobs";
    else if (aOptions.OutDir.empty())
        aError = "several targets write their scripts and logs to a folder: name it with --out DIR";
    else if (!aOptions.OutputFile.empty())
        aError = "-o names one script: with several targets each script goes to --out DIR";
    if (!aError.empty()) return false;
    // Each target follows the rules of a run of its own.
    TDbCompareOptions one = aOptions;
    for (const std::string& target : aOptions.Targets) {
        one.Target = target;
        if (!CheckScriptArguments(one, aError)) return false;
    }
    return true;
}

std::string UsageText() {
    return "Usage: dbcompare [options] MASTER TARGET\n"
           "       dbcompare [options] --out DIR [--jobs N] MASTER TARGET... [--targets FILE]\n"
           "       dbcompare [--user NAME] [-v] [--allow-data-loss] --run-script FILE TARGET\n"
           "\n"
           "Compares the metadata of TARGET with MASTER and writes the script that brings TARGET\n"
           "up to MASTER. Each database is host:path, host/port:path, or a local path (embedded).\n"
           "MASTER or TARGET may be a script file (*.sql, read offline); a script TARGET is only\n"
           "compared, never executed.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE  write the script to FILE instead of standard output\n"
           "  --execute          run the script against TARGET (its log goes to standard error)\n"
           "  --check            exit 0 when TARGET matches MASTER, 1 when it does not\n"
           "                     (with --execute: after the update)\n"
           "  --run-script FILE  execute the saved script FILE against TARGET, with the log and\n"
           "                     exit status of --execute; the data-loss gate applies to its\n"
           "                     drops (--allow-data-loss runs them)\n"
           "  --user NAME        user name (default: as for the password, else SYSDBA)\n"
           "  -v, --verbose      the extraction and comparison log on standard error\n" +
           AdminUsageText() +
           "  --targets FILE     more TARGETs, one per line (# comments and blank lines ignored)\n"
           "  --out DIR          several targets: each one's script (NAME.sql, or NAME.plan with\n"
           "                     --plan) and log (NAME.log) go to DIR, NAME made from the target;\n"
           "                     a summary, one line per target, goes to standard output (JSON\n"
           "                     with --json); with --execute each target is compared again\n"
           "  -j, --jobs N       target runs at a time (default: the number of cores)\n"
           "  -h, --help         this text\n"
           "\n"
           "User name and password come from ISC_USER and ISC_PASSWORD, else from the lines\n"
           "user=... and password=... of velmora-update.conf in the working directory or in\n"
           "$XDG_CONFIG_HOME (~/.config), else from the server's SYSDBA.password file, as for\n"
           "the update tool.\n"
           "Exit status: 0 done (and matching with --check), 1 not matching, 2 error,\n"
           "3 refused: the script would lose stored data (see --allow-data-loss).\n"
           "Several targets: the worst of them (0 all match, 1 differences left, 3 a refusal,\n"
           "2 an error); an interrupt starts no further target and lets running ones finish\n"
           "their current statement (a second interrupt ends at once).\n";
}

// --user, when given, wins over the settings' user name; the password always comes from the
// settings sources, never from the command line.
TCredentials ResolveCredentials(const std::optional<std::string>& aUser, const velmora::TSettingsSources& aSources) {
    const velmora::TConnectionSettings settings = velmora::ReadConnectionSettings(aSources);
    return {aUser.value_or(settings.UserName), settings.Password};
}

}  // namespace dbcompare
