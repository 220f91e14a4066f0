/*
 * Builds the master and target connection strings and sets up the data module's three attachments.
 * Each attachment gets the same user name and password, plus its own read-committed, no-wait
 * transaction. Only the utility attachment asks for the UTF8 character set. The database-info
 * component reads the target attachment, and the statement runs on the utility attachment and its
 * transaction.
 */
#include "DataModule.h"

#include <filesystem>

namespace velmora {

namespace {

const char* const kDefaultServer = "127.0.0.1";

std::string ServerPart(const std::string& aServer, const std::string& aDatabaseSelection) {
    return (!aServer.empty() && !aDatabaseSelection.empty()) ? aServer : kDefaultServer;
}

void Configure(qor::TIBDatabase& aDatabase, qor::TIBTransaction& aTransaction, const TConnectionSettings& aSettings) {
    aDatabase.Params = {"user_name=" + aSettings.UserName, "password=" + aSettings.Password};
    aTransaction.Params = {"read_committed", "rec_version", "nowait"};
    aTransaction.SetDefaultDatabase(&aDatabase);
}

}  // namespace

std::string SourceDatabaseName(const std::string& aServer, const std::string& aDatabaseSelection,
                               const std::string& aWorkingDirectory, const std::string& sSourceDB) {
    // The master lives in the Update subfolder of the working directory, while the target sits
    // directly in it.
    const std::filesystem::path file = std::filesystem::path(aWorkingDirectory) / "Update" / sSourceDB;
    return ServerPart(aServer, aDatabaseSelection) + ":" + file.string();
}

std::string TargetDatabaseName(const std::string& aServer, const std::string& aDatabaseSelection,
                               const std::string& aWorkingDirectory, const std::string& sTargetDB) {
    const std::filesystem::path file = std::filesystem::path(aWorkingDirectory) / sTargetDB;
    return ServerPart(aServer, aDatabaseSelection) + ":" + file.string();
}

std::string WorkingDirectory() { return std::filesystem::current_path().string(); }

// The names are set first, then each transaction is configured and bound to its database. Lastly
// the info component and the statement are attached.
TDM::TDM(const TConnectionSettings& aSettings) : fSettings(aSettings) {
    IBD_SOURCE.Name = "IBD_SOURCE";
    IBD_TARGET.Name = "IBD_TARGET";
    IBD.Name = "IBD";
    Configure(IBD_SOURCE, IBT_SOURCE, aSettings);
    Configure(IBD_TARGET, IBT_TARGET, aSettings);
    Configure(IBD, IBT, aSettings);
    IBD.SetParamValue("lc_ctype", "UTF8");
    IBDI_TARGET.SetDatabase(&IBD_TARGET);
    IBSQL.SetDatabase(&IBD);
    IBSQL.SetTransaction(&IBT);
}

}  // namespace velmora
