// The one-line progress bar of the console programs (the console runner, dbcompare), drawn on a
// terminal and cleared before any other line is written.
#pragma once

#include <ostream>
#include <string>

namespace velmora {

class TConsoleProgress {
public:
    // aEnabled: draw at all (standard error is a terminal).
    TConsoleProgress(std::ostream& aOut, bool aEnabled) : fOut(aOut), fEnabled(aEnabled) {}
    ~TConsoleProgress() { Clear(); }
    TConsoleProgress(const TConsoleProgress&) = delete;
    TConsoleProgress& operator=(const TConsoleProgress&) = delete;

    // Shows aValue of aMax with aCaption (the last caption is kept when aCaption is empty).
    // Redrawn only when what it shows changes, so a long script does not flood the terminal.
    void Show(const std::string& aCaption, int aValue, int aMax);
    // Removes the bar from the screen; the next Show or Redraw draws it again.
    void Clear();
    bool Shown() const { return fShown; }
    // Draws the bar as last shown (after a line was written where it stood).
    void Redraw();

private:
    void Draw();

    std::ostream& fOut;
    bool fEnabled;
    bool fShown = false;
    std::string fCaption;
    std::string fDrawn;  // the line on the screen
    int fValue = 0;
    int fMax = 0;
};

}  // namespace velmora
