// Step 1's backups on the real server: a copy is only reported when it is there, whole and new.
#include "AppTestSupport.h"
#include "WorkflowTestKit.h"

#include "UpdateSettings.h"
#include "UpdateText.h"
#include "UpdateWorkflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

using namespace velmora;
using namespace velmora::test;

namespace fs = std::filesystem;

namespace {

TConnectionSettings Settings() { return {TestCredentials().user, TestCredentials().password}; }

// A small file system on the sample's Backup folder for the test's lifetime: a nearly full disk,
// or one that cannot be written.
class BackupFileSystem {
public:
    BackupFileSystem(const fs::path& aSample, const std::string& aOptions) : fPath(aSample / "Backup") {
        fs::create_directories(fPath);
        const std::string mount = "mount -t tmpfs -o '" + aOptions + "' tmpfs '" + fPath.string() + "' 2>/dev/null";
        fMounted = std::system(mount.c_str()) == 0;
    }
    ~BackupFileSystem() {
        if (fMounted) std::system(("umount '" + fPath.string() + "'").c_str());
    }
    BackupFileSystem(const BackupFileSystem&) = delete;
    BackupFileSystem& operator=(const BackupFileSystem&) = delete;
    bool Mounted() const { return fMounted; }

private:
    fs::path fPath;
    bool fMounted = false;
};

}  // namespace

// A disk too small for the database copy and a folder that cannot be written: step 1 fails naming
// the file and the cause, no partial copy is left, and the comparison does not become available.
TEST(LoadBackupTest, ACopyThatCannotBeMadeWholeFailsTheStep) {
    struct Case {
        const char* what;
        std::string options;
        std::vector<std::string> causes;  // the system's texts: tmpfs reports a full disk either way
    };
    SampleDirectory probe;
    const auto databaseSize = fs::file_size(probe.Path() / "Velmora.fdb");
    const Case cases[] = {
        {"full disk", "size=" + std::to_string(databaseSize / 2), {"No space left on device", "Input/output error"}},
        {"read-only folder", "ro,size=1m", {"Read-only file system"}},
    };
    for (const Case& c : cases) {
        SampleDirectory sample;
        BackupFileSystem backup(sample.Path(), c.options);
        if (!backup.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
        RecordingHost shown;
        TUpdateWorkflow workflow(Settings(), shown.Host());
        EXPECT_FALSE(workflow.Load()) << c.what;
        ASSERT_FALSE(shown.Log.empty()) << c.what;
        const std::string& reason = shown.Log.back();
        EXPECT_NE(reason.find("Velmora.fdb"), std::string::npos) << c.what << ": " << reason;
        EXPECT_TRUE(std::any_of(c.causes.begin(), c.causes.end(),
                                [&](const std::string& aCause) { return reason.ends_with(": " + aCause); }))
            << c.what << ": " << reason;
        EXPECT_EQ(workflow.FailureReason(), reason) << c.what;
        EXPECT_FALSE(shown.Logged("< Database backup. >")) << c.what;
        EXPECT_FALSE(shown.Logged("< Program backup. >")) << c.what;
        EXPECT_TRUE(sample.BackupFiles().empty()) << c.what << ": " << ::testing::PrintToString(sample.BackupFiles());
        EXPECT_FALSE(workflow.Controls().CompareBtn) << c.what;
        EXPECT_TRUE(workflow.Controls().ConnectBtn) << c.what;
    }
}

// Backup names already taken (a second run within the same second): the copies get new names and
// the files that were there keep their content.
TEST(LoadBackupTest, AnExistingDestinationIsKeptAndTheCopyTakesANewName) {
    SampleDirectory sample;
    fs::create_directory(sample.Path() / "Backup");
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    for (std::time_t t = now; t < now + 30; ++t) {
        taken.push_back(sample.Path() / DatabaseBackupName("Velmora.fdb", TimeStamp(t)));
        taken.push_back(sample.Path() / ProgramBackupName("Velmora", TimeStamp(t)));
    }
    for (const fs::path& file : taken) std::ofstream(file) << "an earlier backup";

    RecordingHost shown;
    TUpdateWorkflow workflow(Settings(), shown.Host());
    ASSERT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.Log);
    EXPECT_TRUE(shown.Logged("< Database backup. >"));
    EXPECT_TRUE(shown.Logged("< Program backup. >"));
    for (const fs::path& file : taken) EXPECT_EQ(FileContent(file), "an earlier backup") << file;

    std::vector<std::string> fresh;
    for (const std::string& name : sample.BackupFiles())
        if (FileContent(sample.Path() / "Backup" / name) != "an earlier backup") fresh.push_back(name);
    ASSERT_EQ(fresh.size(), 3u) << ::testing::PrintToString(fresh);  // database, program, run log
    EXPECT_EQ(FileContent(sample.Path() / "Backup" / fresh[0]), FileContent(sample.Path() / "Velmora.exe")) << fresh[0];
    EXPECT_EQ(FileContent(sample.Path() / "Backup" / fresh[1]), FileContent(sample.Path() / "Velmora.fdb")) << fresh[1];
    EXPECT_NE(fresh[0].find("_2.exe"), std::string::npos) << fresh[0];
    EXPECT_NE(fresh[1].find("_2.fdb"), std::string::npos) << fresh[1];
    EXPECT_NE(fresh[2].find(".log"), std::string::npos) << fresh[2];
}

// The database copy keeps the owner, group and mode of the original, so that the server, which
// runs as its own user, opens it as it is: a copy made by root would otherwise be root's alone.
TEST(LoadBackupTest, TheServerOpensTheDatabaseCopyAsItIs) {
    SampleDirectory sample;
    RecordingHost shown;
    TUpdateWorkflow workflow(Settings(), shown.Host());
    ASSERT_TRUE(workflow.Load()) << ::testing::PrintToString(shown.Log);
    std::vector<fs::path> copies;
    for (const std::string& name : sample.BackupFiles())
        if (name.ends_with(".fdb") || name.ends_with(".exe")) copies.push_back(sample.Path() / "Backup" / name);
    ASSERT_EQ(copies.size(), 2u);
    for (const fs::path& copy : copies) {
        const fs::path original = sample.Path() / ("Velmora" + copy.extension().string());
        struct stat a {}, b {};
        ASSERT_EQ(::stat(original.c_str(), &a), 0);
        ASSERT_EQ(::stat(copy.c_str(), &b), 0);
        EXPECT_EQ(b.st_uid, a.st_uid) << copy;
        EXPECT_EQ(b.st_gid, a.st_gid) << copy;
        EXPECT_EQ(b.st_mode, a.st_mode) << copy;
    }
    const fs::path database = copies[0].extension() == ".fdb" ? copies[0] : copies[1];
    EXPECT_EQ(TableRows("127.0.0.1:" + database.string(), "CUSTOMERS", "ID, NAME, CITY"),
              TableRows(sample.TargetConnectionString(), "CUSTOMERS", "ID, NAME, CITY"));
}

