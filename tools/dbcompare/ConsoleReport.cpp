/*
 * Writes masked log and error lines to standard error, taking the progress bar off the screen
 * around each line, and counts errors, keeping the first one.
 */
#include "ConsoleReport.h"

#include "qorStatement.h"

namespace dbcompare {

TConsoleReport::TConsoleReport(std::ostream& aErr, std::string aPassword, bool aProgressBar)
    : fErr(aErr), fPassword(std::move(aPassword)), fBar(aErr, aProgressBar) {}

std::string TConsoleReport::Masked(const std::string& aText) const { return qor::qorMaskPassword(aText, fPassword); }

void TConsoleReport::Line(const std::string& aText) {
    // Remember whether the bar was up: clearing it first keeps the line apart from the bar, and
    // only a bar that was showing is redrawn.
    const bool bar = fBar.Shown();
    fBar.Clear();
    fErr << Masked(aText) << '\n';
    if (bar) fBar.Redraw();
}

void TConsoleReport::Error(const std::string& aText) {
    if (++fErrors == 1) fFirstError = Masked(aText);
    Line("error: " + aText);
}

void TConsoleReport::Progress(const std::string& aCaption, int aValue, int aMax) {
    fBar.Show(Masked(aCaption), aValue, aMax);
}

void TConsoleReport::EndProgress() {
    fBar.Clear();
    fErr.flush();
}

}  // namespace dbcompare
