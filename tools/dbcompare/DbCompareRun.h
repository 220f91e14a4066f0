// One run of dbcompare: the engine components wired for two databases with the update tool's
// compare options, the comparison, the script, and optionally its execution and the check.
#pragma once

#include "DbCompareOptions.h"

#include <ostream>

namespace dbcompare {

enum TExitCode : int { exMatch = 0, exDone = 0, exDiffers = 1, exError = 2, exRefused = 3 };

// Runs what aOptions ask for with aCredentials; the script goes to aScript (unless an output
// file is named), everything else to aErr. aProgressBar: draw a progress bar on aErr.
int RunDbCompare(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aScript,
                 std::ostream& aErr, bool aProgressBar);

}  // namespace dbcompare
