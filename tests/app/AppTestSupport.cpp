/*
 * Implements the shared test fixtures, most of them built around a SampleDirectory. Its
 * constructor runs the make-sample script into a uniquely named scratch folder and then makes that
 * folder the working directory. Its destructor restores the previous working directory and deletes
 * the folder. The other helpers read files, search a tree for text, print a table's rows as text
 * and alter the sample's two databases; each helper opens and closes its own attachment or file.
 */
#include "AppTestSupport.h"

#include "IBTestAttachment.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace velmora::test {

namespace fs = std::filesystem;

// The folder name joins the process id, a counter shared by every SampleDirectory in the process,
// and the current time in seconds. That keeps parallel test processes and repeated fixtures in one
// process apart. If the script fails, the exception leaves before the working directory is changed
// and before any destructor could run.
SampleDirectory::SampleDirectory(const std::string& aStem, const std::string& aCharset) {
    static std::atomic<int> counter{0};
    fPath = fs::path(ScratchDirectory()) /
            (aStem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(time(nullptr)));
    ExportCredentials();
    const std::string command =
        "bash '" VELMORA_SOURCE_DIR "/scripts/make-sample.sh' '" + fPath.string() + "' " + aCharset + " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-sample.sh failed for " + fPath.string());
    // The old working directory is saved first so that the destructor can return to it.
    fPrevious = fs::current_path();
    fs::current_path(fPath);
}

// Both calls use the error_code overloads so the destructor never throws. The working directory is
// switched back before the removal, so the process is never left standing in the deleted folder.
SampleDirectory::~SampleDirectory() {
    std::error_code ec;
    fs::current_path(fPrevious, ec);
    fs::remove_all(fPath, ec);
}

// If there is no Backup folder, the error_code makes the loop run zero times and an empty list
// comes back. The sort is needed because directory_iterator gives no order.
std::vector<std::string> SampleDirectory::BackupFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fPath / "Backup", ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void LoseCustomerDataInTheRelease(const SampleDirectory& aSample) {
    {
        // The inner block ends the master attachment before the target one is opened.
        AttachedStatement master(aSample.SourceConnectionString());
        master.Exec("ALTER TABLE CUSTOMERS DROP CITY");
    }
    AttachedStatement target(aSample.TargetConnectionString());
    target.Exec("CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, TEXT VARCHAR(60))");
    target.Exec("INSERT INTO NOTES (ID, TEXT) VALUES (1, 'Обади се в понеделник')");
    target.Exec("INSERT INTO NOTES (ID, TEXT) VALUES (2, 'Отстъпка 5%')");
}

std::vector<std::string> CustomerDataAtStake() {
    return {"Загуба на данни: ALTER TABLE CUSTOMERS DROP CITY: column dropped while its table holds rows (CUSTOMERS: 3 rows)",
            "Загуба на данни: DROP TABLE NOTES: table dropped while it holds rows (NOTES: 2 rows)"};
}

std::string FileContent(const fs::path& aFile) {
    // When the file cannot be opened, inserting its rdbuf only sets failbit and the result is an
    // empty string.
    std::ifstream in(aFile, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> FilesHolding(const fs::path& aDirectory, const std::string& aText) {
    std::vector<std::string> found;
    // Without an error_code this iterator throws if aDirectory does not exist. Each regular file
    // is read whole before it is searched.
    for (const auto& entry : fs::recursive_directory_iterator(aDirectory))
        if (entry.is_regular_file() && FileContent(entry.path()).find(aText) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::vector<std::string> TableRows(const std::string& aConnectionString, const std::string& aTable,
                                   const std::string& aColumns) {
    AttachedStatement db(aConnectionString);
    std::vector<std::string> rows;
    // Open reports whether a first row exists and Next whether another follows, so an empty table
    // gives an empty vector. ORDER BY 1 sorts by the first listed column.
    for (bool more = db.Open("SELECT " + aColumns + " FROM " + aTable + " ORDER BY 1"); more; more = db.SQL.Next()) {
        std::string row;
        for (int i = 0; i < db.SQL.Fields().Count(); ++i) {
            if (i) row += "|";
            // Columns are joined with "|", and NULL is shown as "<null>" so that it differs from
            // an empty string.
            row += db.SQL.Fields()[i].IsNull() ? "<null>" : db.SQL.Fields()[i].AsString();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace velmora::test
