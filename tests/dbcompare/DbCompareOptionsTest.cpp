// The command line of dbcompare, its credentials and how it reports on standard error.
#include "ConsoleReport.h"
#include "DbCompareOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace dbcompare;

// Each case runs ParseArguments on fresh options. A refused case must fail with exactly its
// message; an accepted case is then checked field by field. The cases show several rules: "--name
// value" and "--name=value" are both read, "--" ends the options so "-m" becomes MASTER, and an
// empty or blank value is refused. A password on the command line is refused in both of its forms.
TEST(DbCompareOptions, ArgumentsAreReadOrRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
        // The defaults let a refused case list only its arguments and its message. They also give
        // the empty strings and false flags that accepted cases without those options expect.
        std::string master = {}, target = {}, output = {}, user = {};
        bool execute = false, check = false;
    } const cases[] = {
        {{"m.fdb", "host:/t.fdb"}, "", "m.fdb", "host:/t.fdb", "", "", false, false},
        {{"--execute", "--check", "-o", "out.sql", "a:/m", "b/3051:/t"}, "", "a:/m", "b/3051:/t", "out.sql", "", true, true},
        {{"--output=s.sql", "--user", "ADMIN", "m", "t"}, "", "m", "t", "s.sql", "ADMIN", false, false},
        {{"--user=", "m", "t"}, "option --user needs a value"},
        {{"m", "t", "-o"}, "option -o needs a value"},
        {{"--", "-m", "t"}, "", "-m", "t", "", "", false, false},
        {{"m"}, "MASTER and TARGET are required"},
        // Several targets are a many-target run: their scripts need a folder.
        {{"m", "t", "x"}, "several targets write their scripts and logs to a folder: name it with --out DIR"},
        {{"m", " "}, "a database name is empty"},
        {{"--frobnicate", "m", "t"}, "unknown option --frobnicate"},
        {{"--password", "secret", "m", "t"},
         "the password is not taken from the command line: set ISC_PASSWORD or the settings file"},
        {{"--password=secret", "m", "t"},
         "the password is not taken from the command line: set ISC_PASSWORD or the settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A new TDbCompareOptions for every case, so nothing set by an earlier case can reach a
        // later one.
        TDbCompareOptions o;
        std::string error;
        const bool ok = ParseArguments(c.args, o, error);
        // Success and an empty error must agree both ways: an accepted parse leaves error empty,
        // and a refused one sets it.
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(error, c.error);
        // After a refused parse the partly filled options are not compared.
        if (!ok) continue;
        EXPECT_EQ(o.Master, c.master);
        EXPECT_EQ(o.Target, c.target);
        EXPECT_EQ(o.OutputFile, c.output);
        // User is optional, and value_or("") makes an absent --user equal to the empty
        // expectation. This check cannot tell an absent user from an empty one.
        EXPECT_EQ(o.User.value_or(""), c.user);
        EXPECT_EQ(o.Execute, c.execute);
        EXPECT_EQ(o.Check, c.check);
    }
    // --help alone is accepted, although a lone "m" above is refused for want of MASTER and
    // TARGET.
    TDbCompareOptions help;
    std::string error;
    EXPECT_TRUE(ParseArguments({"--help"}, help, error));
    EXPECT_TRUE(help.Help);
}

// The update tool's rule, the same answers in both programs; --user names the user in front of it.
TEST(DbCompareOptions, CredentialsFollowTheUpdateToolsRuleWithTheUserOfTheCommandLine) {
    // create_directories does not fail when the folder is left over from an earlier run, and the
    // ofstream writes below truncate both files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dbcompare-settings-test";
    std::filesystem::create_directories(dir);
    const std::string first = (dir / "first.conf").string(), sysdba = (dir / "SYSDBA.password").string();
    // The file holds a comment, a user, a quoted password and then a second password. The expected
    // "last wins" shows that a later key overrides an earlier one.
    std::ofstream(first) << "# settings\nuser=FROMFILE\npassword = \"from file\"\npassword=last wins\n";
    // The adjacent literals join into "ISC_PASSWORD=from sysdba". This file is read only in the
    // last case, which has no other source.
    std::ofstream(sysdba) << "ISC_USER=sysdba\nISC_PASSWORD" "=from sysdba\n";

    struct Case {
        // The cases trace the precedence. Case 1 skips the missing file and takes both values from
        // first.conf. Case 2 takes both values from the first two fields. Case 3 takes its user
        // from --user and its password from the file, because the second field is empty. Case 4
        // has no files, so the SYSDBA.password file decides.
        velmora::TSettingsSources sources;
        std::optional<std::string> user;
        std::string expectUser, expectPassword;
    } const cases[] = {
        {{std::nullopt, std::nullopt, {(dir / "missing.conf").string(), first}, sysdba}, std::nullopt, "FROMFILE", "last wins"},
        {{"ENVUSER", "envpw", {first}, sysdba}, std::nullopt, "ENVUSER", "envpw"},
        {{"ENVUSER", std::nullopt, {first}, sysdba}, std::string("CLI"), "CLI", "last wins"},
        {{std::nullopt, std::nullopt, {}, sysdba}, std::nullopt, "sysdba", "from sysdba"},
    };
    for (const Case& c : cases) {
        // Both readers get the same sources. The password must match the update tool's in every
        // case.
        const TCredentials got = ResolveCredentials(c.user, c.sources);
        const velmora::TConnectionSettings tool = velmora::ReadConnectionSettings(c.sources);
        EXPECT_EQ(got.User, c.expectUser);
        EXPECT_EQ(got.Password, c.expectPassword);
        EXPECT_EQ(got.Password, tool.Password) << "the update tool gives the same answer";
        // The user is compared with the tool's only without --user, since --user replaces whatever
        // the sources name.
        if (!c.user) {
            EXPECT_EQ(got.User, tool.UserName);
        }
    }
    // Every check above is an EXPECT, so this removal is reached even when a check fails.
    std::filesystem::remove_all(dir);
}

TEST(DbCompareOptions, ReportLinesNeverShowThePassword) {
    std::ostringstream err;
    {
        // The second argument is the text to mask and the third turns the bar on. The inner scope
        // ends the report before err is read, so anything written at its destruction is included.
        TConsoleReport report(err, "s3cret", true);
        // Each occurrence becomes eight stars, so "s3crets3cret" turns into sixteen, and the mask
        // is not the six-character length of the password.
        report.Line("CONNECT 'db' PASSWORD 's3cret' s3crets3cret");
        report.Progress("phase s3cret", 5, 10);
        report.Error("login s3cret refused");
        // Only Error adds to the count; Line and Progress do not.
        EXPECT_EQ(report.ErrorCount(), 1);
    }
    const std::string text = err.str();
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    // Every occurrence of the password is masked, including the repeated one.
    EXPECT_NE(text.find("CONNECT 'db' PASSWORD '********' ****************\n"), std::string::npos);
    // Error prefixes its text with "error: ".
    EXPECT_NE(text.find("error: login ******** refused\n"), std::string::npos);
    // The bar has 30 cells: 5 of 10 gives 15 '#' and 15 '.' and "50%", followed by the masked
    // phase text.
    EXPECT_NE(text.find("[###############...............] 50% phase ********"), std::string::npos);

    std::ostringstream quiet;
    // No password to mask and no bar.
    TConsoleReport noBar(quiet, "", false);
    noBar.Progress("phase", 1, 2);
    noBar.Line("plain");
    // With the bar off, Progress writes nothing, and Line writes its text plus a newline.
    EXPECT_EQ(quiet.str(), "plain\n") << "no bar when standard error is no terminal";
}
