// One run of dbcompare: the engine components wired for two databases with the update tool's
// compare options, the comparison, the script, and optionally its execution and the check.
#pragma once

#include "DbCompareOptions.h"

#include "qorQueryRecording.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dbcompare {

enum TExitCode : int { exMatch = 0, exDone = 0, exDiffers = 1, exError = 2, exRefused = 3 };

// What became of one run, beyond its exit status: what a many-target summary says of a target.
struct TRunOutcome {
    int Statements = 0;                // statements of the update that change the database
    int RowChanges = 0;                // row statements of the --data tables
    bool Executed = false;             // the update (or the rows) began to run against the target
    std::vector<std::string> Refused;  // the data-loss gate's lines, when it refused
    std::string FirstError;            // the first error reported
    bool Interrupted = false;          // an interrupt stopped the run
};

// Runs what aOptions ask for with aCredentials; the script goes to aScript (unless an output
// file is named), everything else to aErr. aProgressBar: draw a progress bar on aErr. aOutcome,
// when given, is filled in. A MASTER database is read once per run: what it answered is kept in
// aMasterReads, shared with the other runs given it (a new one when none is given), and every
// later comparison takes it from there.
int RunDbCompare(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aScript,
                 std::ostream& aErr, bool aProgressBar, TRunOutcome* aOutcome = nullptr,
                 std::shared_ptr<qor::TQORQueryRecording> aMasterReads = nullptr);

}  // namespace dbcompare
