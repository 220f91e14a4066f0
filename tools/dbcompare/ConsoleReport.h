// What dbcompare says on standard error: log and error lines with the password masked, and a
// progress bar that is drawn only when standard error is a terminal.
#pragma once

#include "ConsoleProgress.h"

#include <ostream>
#include <string>

namespace dbcompare {

class TConsoleReport {
public:
    // aPassword is replaced by "********" in every line; aProgressBar draws the bar.
    TConsoleReport(std::ostream& aErr, std::string aPassword, bool aProgressBar);

    void Line(const std::string& aText);
    void Error(const std::string& aText);
    // The bar shows aCaption (kept when empty) and aValue of aMax.
    void Progress(const std::string& aCaption, int aValue, int aMax);
    // Removes the bar from the screen.
    void EndProgress();

    int ErrorCount() const { return fErrors; }
    // The text of the first error reported (masked), empty when none was.
    const std::string& FirstError() const { return fFirstError; }
    std::string Masked(const std::string& aText) const;

private:
    std::ostream& fErr;
    std::string fPassword;
    velmora::TConsoleProgress fBar;
    int fErrors = 0;
    std::string fFirstError;
};

}  // namespace dbcompare
