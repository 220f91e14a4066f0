// Where the user name and password come from.
#include "UpdateSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Each test gets a scratch directory named after the process id, so two test processes running at
// once never share files; TearDown removes it with everything the test wrote.
class UpdateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDir = fs::temp_directory_path() / ("velmora-settings-" + std::to_string(getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }
    // Creates or overwrites aName in the scratch directory with aContent and returns its path for
    // use in a TSettingsSources.
    std::string Write(const std::string& aName, const std::string& aContent) {
        const fs::path file = fDir / aName;
        std::ofstream(file) << aContent;
        return file.string();
    }
    fs::path fDir;
};

}  // namespace

TEST_F(UpdateSettingsTest, EachValueComesFromTheFirstSourceHoldingIt) {
    const std::string local = Write("local.conf", "# tool settings\npassword = \"from conf\"\n");
    const std::string user = Write("user.conf", "USER=conf_user\npassword=second\n");
    const std::string sysdba = Write("SYSDBA.password", "ISC_USER=sysdba\nISC_PASSWORD" "=\"from sysdba\"\n");

    // Sources are, in order: the ISC_USER value, the ISC_PASSWORD value, settings files in order,
    // and the server's password file. Here user.conf gives the user, "USER" matching
    // case-insensitively. local.conf gives the password with its quotes removed, because it is
    // listed first, so user.conf's "second" is never used.
    TSettingsSources sources{std::nullopt, std::nullopt, {local, user}, sysdba};
    TConnectionSettings s = ReadConnectionSettings(sources);
    EXPECT_EQ(s.UserName, "conf_user");
    EXPECT_EQ(s.Password, "from conf");

    // Environment values take precedence over every file.
    sources.EnvUser = "env_user";
    sources.EnvPassword = "from env";
    s = ReadConnectionSettings(sources);
    EXPECT_EQ(s.UserName, "env_user");
    EXPECT_EQ(s.Password, "from env");

    // A settings file that does not exist is skipped, so both values come from the server file's
    // ISC_USER and ISC_PASSWORD lines.
    sources = {std::nullopt, std::nullopt, {(fDir / "missing.conf").string()}, sysdba};
    s = ReadConnectionSettings(sources);
    EXPECT_EQ(s.UserName, "sysdba");
    EXPECT_EQ(s.Password, "from sysdba");

    // With no source holding a value, the user falls back to SYSDBA and the password is empty.
    sources = {std::nullopt, std::nullopt, {}, (fDir / "none").string()};
    s = ReadConnectionSettings(sources);
    EXPECT_EQ(s.UserName, "SYSDBA");
    EXPECT_EQ(s.Password, "");
}

TEST_F(UpdateSettingsTest, TheLastLineOfANameWinsAndCommentsAreSkipped) {
    // Traced: "one" is overwritten, the "#" line is skipped, and "  Password =  two  " matches
    // case-insensitively with the spaces trimmed, giving "two". A bare "user" with no "=" gives no
    // value.
    const std::string file = Write("a.conf", "password=one\n#password=hidden\n  Password =  two  \nuser\n");
    EXPECT_EQ(ReadSettingsValue(file, "password"), "two");
    EXPECT_EQ(ReadSettingsValue(file, "user"), std::nullopt);
}

// A failed attachment names where the user name and the password came from; a settings file that
// holds a password and that others may read is warned about, whichever source won.
TEST_F(UpdateSettingsTest, SourcesAreNamedAndAPasswordOthersCanReadIsWarnedAbout) {
    const std::string open = Write("open.conf", "user=conf_user\npassword=secret\n");
    const std::string closed = Write("closed.conf", "password=secret\n");
    const std::string userOnly = Write("user-only.conf", "user=someone\n");
    // 0640 lets the group read the file, so a password in it is warned about; 0600 does not; 0644
    // on a file without a password gives no warning.
    fs::permissions(open, fs::perms(0640));
    fs::permissions(closed, fs::perms(0600));
    fs::permissions(userOnly, fs::perms(0644));
    const std::string sysdba = Write("SYSDBA.password", "ISC_USER=sysdba\nISC_PASSWORD=pw\n");
    const std::string none = (fDir / "none").string();
    // The exact expected warning, which names the file path twice.
    auto warning = [](const std::string& aFile) {
        return "Файлът с настройки \"" + aFile + "\" съдържа парола и може да се чете от други потребители (chmod 600 \"" +
               aFile + "\")";
    };
    struct Case {
        TSettingsSources sources;
        std::string credentials;
        std::vector<std::string> warnings;
    } const cases[] = {
        {{std::nullopt, std::nullopt, {open}, none},
         "потребител и парола от файла с настройки \"" + open + "\"",
         {warning(open)}},
        {{"env_user", "from env", {open, closed}, none},
         "потребител от променливата ISC_USER, парола от променливата ISC_PASSWORD",
         {warning(open)}},
        {{std::nullopt, std::nullopt, {userOnly, closed}, none},
         "потребител от файла с настройки \"" + userOnly + "\", парола от файла с настройки \"" + closed + "\"",
         {}},
        {{std::nullopt, std::nullopt, {}, sysdba}, "потребител и парола от файла на сървъра \"" + sysdba + "\"", {}},
        {{std::nullopt, std::nullopt, {}, none}, "потребител по подразбиране, без парола", {}},
    };
    for (const Case& c : cases) {
        const TConnectionSettings s = ReadConnectionSettings(c.sources);
        EXPECT_EQ(CredentialSourceText(s), c.credentials);
        EXPECT_EQ(s.Warnings, c.warnings) << c.credentials;
    }
}

