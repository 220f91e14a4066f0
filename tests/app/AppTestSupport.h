// Shared fixtures of the update tool tests: a sample application directory on the real server
// as the working directory, the credentials in the environment, files written by a run.
#pragma once

#include "IsqlExtract.h"
#include "ScratchDatabase.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

// A fresh sample application directory (scripts/make-sample.sh): Velmora.fdb of the previous
// release with customer rows, Update/Source.fdb of the new release, Velmora.exe. It is the working
// directory while the object lives; removed afterwards.
class SampleDirectory {
public:
    // aStem begins the folder's name (a unique ending is added); both databases are made in the
    // character set aCharset.
    explicit SampleDirectory(const std::string& aStem = "app", const std::string& aCharset = "UTF8");
    ~SampleDirectory();
    SampleDirectory(const SampleDirectory&) = delete;
    SampleDirectory& operator=(const SampleDirectory&) = delete;

    const std::filesystem::path& Path() const { return fPath; }
    std::string TargetConnectionString() const { return "127.0.0.1:" + (fPath / "Velmora.fdb").string(); }
    std::string SourceConnectionString() const {
        return "127.0.0.1:" + (fPath / "Update" / "Source.fdb").string();
    }
    // The files of the Backup folder (names only), sorted.
    std::vector<std::string> BackupFiles() const;

private:
    std::filesystem::path fPath;
    std::filesystem::path fPrevious;
};

// A release that loses customer data: the master drops the column CUSTOMERS.CITY (3 rows in the
// target) and lacks the customer's own table NOTES (2 rows), which the target is given.
void LoseCustomerDataInTheRelease(const SampleDirectory& aSample);
// What step 2 lists for that release, one line per statement.
std::vector<std::string> CustomerDataAtStake();

// The bytes of a file; empty when it cannot be read.
std::string FileContent(const std::filesystem::path& aFile);

// Every regular file below aDirectory whose content holds aText.
std::vector<std::string> FilesHolding(const std::filesystem::path& aDirectory, const std::string& aText);

// Rows of "SELECT <columns> FROM <table> ORDER BY 1" as text lines ("1|Нов").
std::vector<std::string> TableRows(const std::string& aConnectionString, const std::string& aTable,
                                   const std::string& aColumns = "ID, NAME");

}  // namespace velmora::test
