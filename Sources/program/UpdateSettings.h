// The user name and password with which the tool attaches to both databases. They are never
// part of the program: each is taken from the first of these sources that holds it:
//   1. the environment variables ISC_USER and ISC_PASSWORD;
//   2. the settings file "velmora-update.conf" in the working directory, then
//      $XDG_CONFIG_HOME/velmora-update.conf (default ~/.config/velmora-update.conf),
//      with lines "user=NAME" and "password=SECRET" ('#' starts a comment line);
//   3. the SYSDBA.password file of Debian's firebird3.0 package (/etc/firebird/3.0/SYSDBA.password,
//      or the file named by VELMORA_SYSDBA_FILE), its ISC_USER and ISC_PASSWORD lines
// A user name found nowhere is "SYSDBA"; a password found nowhere stays empty and the server
// refuses the attachment. A settings file that holds the password and can be read by its group
// or by others is warned about.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct TConnectionSettings {
    TConnectionSettings() = default;
    TConnectionSettings(std::string aUserName, std::string aPassword)
        : UserName(std::move(aUserName)), Password(std::move(aPassword)) {}

    std::string UserName;
    std::string Password;
    // Where each was taken from, as a failed attachment names it: "ISC_USER", "ISC_PASSWORD" (the
    // environment), the settings file's path, the SYSDBA.password file's path; empty when found
    // nowhere.
    std::string UserSource;
    std::string PasswordSource;
    // What the administrator should mend: a settings file holding the password that other users
    // can read.
    std::vector<std::string> Warnings;
};

// Where the credentials came from, for a failed attachment's message: "потребител от ..., парола
// от ..." (one source named once when both came from it).
std::string CredentialSourceText(const TConnectionSettings& aSettings);

// Where the settings are looked for; DefaultSettingsSources() fills it from the process.
struct TSettingsSources {
    std::optional<std::string> EnvUser;      // ISC_USER when set and not empty
    std::optional<std::string> EnvPassword;  // ISC_PASSWORD when set and not empty
    std::vector<std::string> SettingsFiles;  // in order of preference; missing files are skipped
    std::string SysdbaFile;
};

TSettingsSources DefaultSettingsSources();
TConnectionSettings ReadConnectionSettings(const TSettingsSources& aSources);
inline TConnectionSettings ReadConnectionSettings() { return ReadConnectionSettings(DefaultSettingsSources()); }

// The value of the last "name=value" line of a file for that name (names compared without regard
// to case, blanks around both trimmed, one pair of enclosing double quotes removed); nothing when
// the file or the line is missing.
std::optional<std::string> ReadSettingsValue(const std::string& aFile, const std::string& aName);

}  // namespace velmora
