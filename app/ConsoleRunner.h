// The console runner: performs steps 1 to 5 in order in the working directory, for database
// servers without a display. Log lines go to standard output (password masked), a progress bar
// to standard error when that is a terminal, message boxes and errors to standard error, and the
// reason of a failed step after the line naming it. The log lines are also kept in the run's log
// file in Backup.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velmora {

struct TConsoleStreams {
    std::ostream& Out;
    std::ostream& Err;
    bool ProgressBar = false;  // draw the progress bar on Err
};

// Arguments after the program name: "--server HOST" (the server field, default 127.0.0.1),
// "--allow-data-loss" (step 3 runs a script that would lose stored data), "--help", and the
// application directories to update in turn instead of the working directory (each with its
// own backups, saved scripts and log; one that fails stops no other; with several, a summary
// line per directory ends standard output and the exit status is 1 when one failed, else 3 when
// one was refused, else 0). Returns the
// exit status: 0 when all five steps ran, 1 when a step failed (steps 1 to 3 failed or a statement
// of step 3 failed, step 4 found the database still different, step 5 could not compare a table, a
// statement of it failed or it raised an error), 2 for bad arguments, 3 when step 3 refused a
// script that would lose stored data (the statements and their rows on standard error; the
// target untouched).
int RunConsole(const std::vector<std::string>& aArgs, TConsoleStreams aStreams);

}  // namespace velmora
