// The summary of a many-target run: one line per target saying what became of it, as text or as
// JSON, and the run's exit status, the worst of the targets'.
#pragma once

#include <string>
#include <vector>

namespace dbcompare {

enum class TTargetState {
    NotTouched,    // an interrupt came before it started
    Matched,       // it matched MASTER: nothing to do
    Updated,       // updated, and compared again it matches
    Differs,       // differences left (not executed, or what the update cannot mend)
    Refused,       // the data-loss gate refused the update: nothing executed
    Failed,        // an error (the first one is named)
    NoAttach,      // it could not be attached
    Interrupted,   // an interrupt stopped it while it ran
    SameDatabase,  // another target names the same database: run once, as that one
};

struct TTargetResult {
    std::string Target;    // as given
    std::string FileName;  // NAME of its NAME.sql and NAME.log in the --out folder
    TTargetState State = TTargetState::NotTouched;
    int Statements = 0;                // statements of its update script
    std::string Detail;                // the first error, or the target it is the same database as
    std::vector<std::string> DataLoss; // the statements the gate refused, with their reasons
};

// "matched", "updated and matched", "differences left", "refused by the data-loss gate",
// "failed", "could not attach", "interrupted", "not touched", "same database".
std::string StateName(TTargetState aState);

// The exit status of one target: 0 matched, 1 differences left, 3 refused, 2 an error (not
// touched, interrupted and could not attach included); the same database as another: 0.
int TargetExit(const TTargetResult& aResult);

// The worst of the targets' exit statuses, in the order 0, 1, 3, 2.
int WorstExit(const std::vector<TTargetResult>& aResults);

// A table, one line per target in order ("TARGET  RESULT[: detail]"), each refused statement
// on a line of its own under its target, and a count per result at the end.
std::string SummaryText(const std::vector<TTargetResult>& aResults);

// The same as one JSON object: {"exitStatus": N, "targets": [{"target", "file", "result",
// "exitStatus", "statements", "detail", "dataLoss": [...]}]}.
std::string SummaryJson(const std::vector<TTargetResult>& aResults);

}  // namespace dbcompare
