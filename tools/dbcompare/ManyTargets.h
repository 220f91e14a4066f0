// A run over many targets: MASTER against each TARGET, at most --jobs target runs at a time and
// one run per database, each with its own script and log in the --out folder, and a summary.
#pragma once

#include "DbCompareOptions.h"

#include <ostream>

namespace dbcompare {

// Runs every target of aOptions (a many-target run), each as a run of its own would with the
// same options (the check always made: with --execute after the update); one target's failure
// stops no other. An interrupt (qorStopRequested) starts no further target. The summary goes to
// aOut (JSON with --json), a line per finished target and the run's errors to aErr. Returns the
// worst of the targets' exit statuses.
int RunManyTargets(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aOut,
                   std::ostream& aErr);

}  // namespace dbcompare
