// Reference tables on the command line: after the structure, the rows of each named table are
// compared by key and, when asked, made equal to the master's, through the update tool's own
// data step (TEngineComponents::CompareData with its data script and blob file, each table's
// statements executed as one transaction).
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
// standard output. Each table's blobs then go to a file of their own, named for the script
// (FILE's stem + ".<n>.LOB" beside FILE, or "Result.<n>.LOB" in the working directory, n the
// table's place among aTables), and its SET BLOBFILE names that file: relative to the script
// file, absolute for standard output. Otherwise the blob file is the data step's.
TDataSyncResult SyncReferenceData(qor::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport,
                                  const std::optional<std::string>& aWrittenTo = std::nullopt);

}  // namespace dbcompare
