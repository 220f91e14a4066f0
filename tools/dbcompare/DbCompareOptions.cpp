#include "DbCompareOptions.h"

#include "UpdateSettings.h"

#include "qorUtils.h"

#include <cstdlib>
#include <fstream>

namespace dbcompare {

namespace {

// "--name=value" or "--name value" (and "-o value"); false when the value is missing.
bool TakeValue(const std::vector<std::string>& aArgs, std::size_t& aIndex, const std::string& aName,
               std::string& aValue, std::string& aError) {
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

bool Is(const std::string& aArg, const char* aName) {
    const std::string name = aName;
    return aArg == name || (aArg.size() > name.size() && aArg.compare(0, name.size(), name) == 0 && aArg[name.size()] == '=');
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& aArgs, TDbCompareOptions& aOptions, std::string& aError) {
    std::vector<std::string> databases;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& arg = aArgs[i];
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
        } else if (Is(arg, "--user")) {
            std::string user;
            if (!TakeValue(aArgs, i, "--user", user, aError)) return false;
            aOptions.User = user;
        } else if (Is(arg, "--password") || arg == "-p") {
            // A password on the command line is visible to every user of the machine.
            aError = "the password is not taken from the command line: set ISC_PASSWORD or the settings file";
            return false;
        } else {
            aError = "unknown option " + arg;
            return false;
        }
    }
    if (aOptions.Help) return true;
    if (databases.size() != 2) {
        aError = databases.size() < 2 ? "MASTER and TARGET are required" : "too many arguments";
        return false;
    }
    for (const std::string& db : databases)
        if (qor::qorTrim(db).empty()) {
            aError = "a database name is empty";
            return false;
        }
    aOptions.Master = databases[0];
    aOptions.Target = databases[1];
    return true;
}

std::string UsageText() {
    return "usage: dbcompare [options] MASTER TARGET\n"
           "\n"
           "Compares the metadata of TARGET with MASTER and writes the script that brings TARGET\n"
           "up to MASTER. Each database is host:path, host/port:path, or a local path (embedded).\n"
           "\n"
           "options:\n"
           "  -o, --output FILE  write the script to FILE instead of standard output\n"
           "  --execute          run the script against TARGET (its log goes to standard error)\n"
           "  --check            exit 0 when TARGET matches MASTER, 1 when it does not\n"
           "                     (with --execute: after the update)\n"
           "  --user NAME        user name (default: ISC_USER, else SYSDBA)\n"
           "  -v, --verbose      the extraction and comparison log on standard error\n"
           "  -h, --help         this text\n"
           "\n"
           "The password comes from ISC_PASSWORD, else from the line password=... of\n"
           "velmora-update.conf in the working directory or in $XDG_CONFIG_HOME (~/.config).\n"
           "Exit status: 0 done (and matching with --check), 1 not matching, 2 error.\n";
}

TCredentialSources ProcessCredentialSources() {
    TCredentialSources sources;
    sources.Env = [](const char* aName) -> std::optional<std::string> {
        const char* value = std::getenv(aName);
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
    sources.SettingsFiles.push_back("velmora-update.conf");
    if (auto xdg = sources.Env("XDG_CONFIG_HOME"))
        sources.SettingsFiles.push_back(*xdg + "/velmora-update.conf");
    else if (auto home = sources.Env("HOME"))
        sources.SettingsFiles.push_back(*home + "/.config/velmora-update.conf");
    return sources;
}

TCredentials ResolveCredentials(const std::optional<std::string>& aUser, const TCredentialSources& aSources) {
    TCredentials c;
    auto env = [&](const char* aName) { return aSources.Env ? aSources.Env(aName) : std::nullopt; };
    if (aUser)
        c.User = *aUser;
    else if (auto user = env("ISC_USER"))
        c.User = *user;
    else
        c.User = "SYSDBA";
    if (auto password = env("ISC_PASSWORD")) {
        c.Password = *password;
    } else {
        for (const std::string& file : aSources.SettingsFiles)
            if (auto password = velmora::ReadSettingsValue(file, "password")) {
                c.Password = *password;
                break;
            }
    }
    return c;
}

}  // namespace dbcompare
