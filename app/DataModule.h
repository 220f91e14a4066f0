// The data module: the tool's three database attachments, each with its own transaction, and the
// connection strings formed from the server field and the working directory.
#pragma once

#include "UpdateSettings.h"

#include "qorIBAttachment.h"
#include "qorIBSQL.h"

#include <string>

namespace velmora {

// server + ":" + the working directory + "/Update/" + sSourceDB when both the server field and the
// database selector hold text, else the same through "127.0.0.1".
std::string SourceDatabaseName(const std::string& aServer, const std::string& aDatabaseSelection,
                               const std::string& aWorkingDirectory, const std::string& sSourceDB);
// The same for the target: server + ":" + the working directory + "/" + sTargetDB.
std::string TargetDatabaseName(const std::string& aServer, const std::string& aDatabaseSelection,
                               const std::string& aWorkingDirectory, const std::string& sTargetDB);
// The process's current directory.
std::string WorkingDirectory();

class TDM {
public:
    explicit TDM(const TConnectionSettings& aSettings);
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The master: wrapped by the engine's master connection.
    qor::TIBDatabase IBD_SOURCE;
    qor::TIBTransaction IBT_SOURCE;
    // The target: wrapped by the engine's target connection; IBDI_TARGET reads its attachments.
    qor::TIBDatabase IBD_TARGET;
    qor::TIBTransaction IBT_TARGET;
    qor::TIBDatabaseInfo IBDI_TARGET;
    // Utility attachment (UTF8) of the control-view check, with its statement.
    qor::TIBDatabase IBD;
    qor::TIBTransaction IBT;
    qor::TIBSQL IBSQL;

    const TConnectionSettings& Settings() const { return fSettings; }

private:
    TConnectionSettings fSettings;
};

}  // namespace velmora
