/*
 * Finds the user name and password for attaching. DefaultSettingsSources collects the environment
 * values and the candidate files from the process. ReadConnectionSettings searches them in a fixed
 * order (environment, settings files, SYSDBA file) and records a text naming where each value came
 * from. It also warns about settings files holding a password that the group or others can read.
 * CredentialSourceText turns the recorded sources into one message fragment, and every file is
 * parsed by ReadSettingsValue.
 */
#include "UpdateSettings.h"

#include "qorUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace {

// Unset and empty variables are treated alike, so an empty ISC_PASSWORD does not hide a settings
// file's password.
std::optional<std::string> Env(const char* aName) {
    const char* value = std::getenv(aName);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> ReadSettingsValue(const std::string& aFile, const std::string& aName) {
    std::ifstream in(aFile);
    std::optional<std::string> result;
    std::string line;
    // A missing or unreadable file leaves the stream failed, so the loop never runs and the result
    // stays empty. Every matching line overwrites the result, so the last one wins: "user=a" then
    // "USER = b" gives "b".
    while (std::getline(in, line)) {
        const std::string trimmed = qor::qorTrim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos || !qor::qorSameText(qor::qorTrim(trimmed.substr(0, eq)), aName)) continue;
        std::string value = qor::qorTrim(trimmed.substr(eq + 1));
        // Only one enclosing pair is removed: "\"x\"" becomes x, and a lone quote stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A line such as "password=" yields an empty string rather than nothing. Callers skip it.
        result = value;
    }
    return result;
}

TSettingsSources DefaultSettingsSources() {
    TSettingsSources sources;
    sources.EnvUser = Env("ISC_USER");
    sources.EnvPassword = Env("ISC_PASSWORD");
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // When the working directory cannot be determined, its settings file is simply left out.
    if (!ec) sources.SettingsFiles.push_back((cwd / "velmora-update.conf").string());
    // XDG_CONFIG_HOME replaces HOME/.config rather than adding to it. With neither variable set,
    // only the working directory's file is searched.
    if (auto config = Env("XDG_CONFIG_HOME"))
        sources.SettingsFiles.push_back((std::filesystem::path(*config) / "velmora-update.conf").string());
    else if (auto home = Env("HOME"))
        sources.SettingsFiles.push_back((std::filesystem::path(*home) / ".config" / "velmora-update.conf").string());
    // The fixed path is used when VELMORA_SYSDBA_FILE is unset or empty.
    sources.SysdbaFile = Env("VELMORA_SYSDBA_FILE").value_or("/etc/firebird/3.0/SYSDBA.password");
    return sources;
}

namespace {

struct TFound {
    std::string Value;
    std::string Source;
};

// Source texts are in the language of the user-facing messages, because CredentialSourceText
// splices them in.
std::string SettingsFileSource(const std::string& aFile) { return "файла с настройки \"" + aFile + "\""; }

// True when a file's group or other users may read it.
bool ReadableByOthers(const std::string& aFile) {
    std::error_code ec;
    const auto perms = std::filesystem::status(aFile, ec).permissions();
    // A file whose status cannot be read, such as a missing one, gets no warning.
    if (ec) return false;
    using std::filesystem::perms;
    return (perms & (perms::group_read | perms::others_read)) != perms::none;
}

}  // namespace

TConnectionSettings ReadConnectionSettings(const TSettingsSources& aSources) {
    // Returns the first source holding the value. An empty value in a file falls through to the
    // next source, so a blank "password=" line does not stop the search.
    auto firstOf = [&aSources](const std::optional<std::string>& aEnv, const char* aEnvName, const char* aSettingsName,
                               const char* aSysdbaName) -> std::optional<TFound> {
        if (aEnv) return TFound{*aEnv, std::string("променливата ") + aEnvName};
        for (const std::string& file : aSources.SettingsFiles)
            if (auto value = ReadSettingsValue(file, aSettingsName); value && !value->empty())
                return TFound{*value, SettingsFileSource(file)};
        // The SYSDBA file names its values ISC_USER and ISC_PASSWORD rather than user and
        // password.
        if (auto value = ReadSettingsValue(aSources.SysdbaFile, aSysdbaName); value && !value->empty())
            return TFound{*value, "файла на сървъра \"" + aSources.SysdbaFile + "\""};
        return std::nullopt;
    };
    TConnectionSettings settings;
    const std::optional<TFound> user = firstOf(aSources.EnvUser, "ISC_USER", "user", "ISC_USER");
    const std::optional<TFound> password = firstOf(aSources.EnvPassword, "ISC_PASSWORD", "password", "ISC_PASSWORD");
    // A user found nowhere becomes SYSDBA with an empty source, so CredentialSourceText reports
    // the default user.
    settings.UserName = user ? user->Value : "SYSDBA";
    settings.UserSource = user ? user->Source : std::string();
    settings.Password = password ? password->Value : std::string();
    settings.PasswordSource = password ? password->Source : std::string();
    // Whichever source wins, a password that others can read is a password given away.
    for (const std::string& file : aSources.SettingsFiles) {
        const std::optional<std::string> held = ReadSettingsValue(file, "password");
        if (held && !held->empty() && ReadableByOthers(file))
            settings.Warnings.push_back("Файлът с настройки \"" + file + "\" съдържа парола и може да се чете от други потребители (chmod 600 \"" + file +
                                        "\")");
    }
    return settings;
}

std::string CredentialSourceText(const TConnectionSettings& aSettings) {
    // When both came from the same file, it is named once. When both sources are empty, the second
    // branch reports the default user and no password.
    if (!aSettings.UserSource.empty() && aSettings.UserSource == aSettings.PasswordSource)
        return "потребител и парола от " + aSettings.UserSource;
    return (aSettings.UserSource.empty() ? "потребител по подразбиране" : "потребител от " + aSettings.UserSource) +
           ", " + (aSettings.PasswordSource.empty() ? "без парола" : "парола от " + aSettings.PasswordSource);
}

}  // namespace velmora
