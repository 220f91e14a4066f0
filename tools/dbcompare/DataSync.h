// Reference tables on the command line: after the structure, the rows of each named table are
// compared by key and, when asked, made equal to the master's, through the engine's data
// synchronisation (qorTableDataSync.h: each table's
// statements executed as one transaction, or kept as a script with a blob file per table); the
// lines here say what became of each table.
#pragma once

#include "AdminOptions.h"
#include "ConsoleReport.h"

#include "qorEngineComponents.h"

#include <optional>
#include <string>
#include <vector>

namespace dbcompare {

struct TDataSyncResult {
    bool Ok = true;                   // every table compared (and, when executed, written)
    int Changes = 0;                  // INSERT, UPDATE and DELETE statements found
    std::vector<std::string> Script;  // each table's data script, when not executed
};

// aWrittenTo, when the data script is kept (not executed): the file it is written to, empty for
// standard output; each table's blobs then go to a file of their own (TDataSyncOptions::KeptScript).
// Otherwise the blob file is the data step's.
TDataSyncResult SyncReferenceData(qor::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport,
                                  const std::optional<std::string>& aWrittenTo = std::nullopt);

}  // namespace dbcompare
