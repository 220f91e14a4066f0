// Reference tables on the command line: after the structure, the rows of each named table are
// compared by key and, when asked, made equal to the master's, through the update tool's own
// data step (TEngineComponents::CompareData with its data script and blob file, each table's
// statements executed as one transaction).
#pragma once

#include "AdminOptions.h"
#include "ConsoleReport.h"
#include "UpdateEngine.h"

#include <string>
#include <vector>

namespace dbcompare {

struct TDataSyncResult {
    bool Ok = true;                   // every table compared (and, when executed, written)
    int Changes = 0;                  // INSERT, UPDATE and DELETE statements found
    std::vector<std::string> Script;  // each table's data script, when not executed
};

TDataSyncResult SyncReferenceData(velmora::TEngineComponents& aEngine, const std::vector<TDataTable>& aTables,
                                  bool aExecute, TConsoleReport& aReport);

}  // namespace dbcompare
