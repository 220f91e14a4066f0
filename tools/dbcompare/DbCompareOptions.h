// The command line of dbcompare and where its user name and password come from.
#pragma once

#include <functional>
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
};

// Reads the arguments (without the program name). False with aError set when they are not
// usable; a password is never accepted as an argument.
bool ParseArguments(const std::vector<std::string>& aArgs, TDbCompareOptions& aOptions, std::string& aError);

std::string UsageText();

struct TCredentials {
    std::string User;
    std::string Password;
};

// Where credentials are looked up: an environment reader and the settings files, in order.
struct TCredentialSources {
    std::function<std::optional<std::string>(const char*)> Env;
    std::vector<std::string> SettingsFiles;
};

// The sources of this process: its environment, "velmora-update.conf" in the working directory,
// then in $XDG_CONFIG_HOME (default ~/.config).
TCredentialSources ProcessCredentialSources();

// The user from --user, else ISC_USER, else SYSDBA. The password from ISC_PASSWORD, else the
// last "password=" line of the first settings file that has one; empty when none has.
TCredentials ResolveCredentials(const std::optional<std::string>& aUser, const TCredentialSources& aSources);

}  // namespace dbcompare
