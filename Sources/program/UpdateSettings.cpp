#include "UpdateSettings.h"

#include "qorUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace {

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
    while (std::getline(in, line)) {
        const std::string trimmed = qor::qorTrim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos || !qor::qorSameText(qor::qorTrim(trimmed.substr(0, eq)), aName)) continue;
        std::string value = qor::qorTrim(trimmed.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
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
    if (!ec) sources.SettingsFiles.push_back((cwd / "velmora-update.conf").string());
    if (auto config = Env("XDG_CONFIG_HOME"))
        sources.SettingsFiles.push_back((std::filesystem::path(*config) / "velmora-update.conf").string());
    else if (auto home = Env("HOME"))
        sources.SettingsFiles.push_back((std::filesystem::path(*home) / ".config" / "velmora-update.conf").string());
    sources.SysdbaFile = Env("VELMORA_SYSDBA_FILE").value_or("/etc/firebird/3.0/SYSDBA.password");
    return sources;
}

TConnectionSettings ReadConnectionSettings(const TSettingsSources& aSources) {
    auto firstOf = [&aSources](const std::optional<std::string>& aEnv, const char* aSettingsName,
                               const char* aSysdbaName) -> std::optional<std::string> {
        if (aEnv) return aEnv;
        for (const std::string& file : aSources.SettingsFiles)
            if (auto value = ReadSettingsValue(file, aSettingsName); value && !value->empty()) return value;
        if (auto value = ReadSettingsValue(aSources.SysdbaFile, aSysdbaName); value && !value->empty()) return value;
        return std::nullopt;
    };
    TConnectionSettings settings;
    settings.UserName = firstOf(aSources.EnvUser, "user", "ISC_USER").value_or("SYSDBA");
    settings.Password = firstOf(aSources.EnvPassword, "password", "ISC_PASSWORD").value_or("");
    return settings;
}

}  // namespace velmora
