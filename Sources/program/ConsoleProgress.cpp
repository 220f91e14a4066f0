/*
 * Draws a one-line progress bar on a terminal by rewriting the current line after a carriage
 * return. Show stores the value, maximum and caption and calls Draw. Redraw repeats the stored
 * state after other output, and Clear blanks the line until the next draw. Draw writes nothing
 * when the line equals the one already on screen.
 */
#include "ConsoleProgress.h"

#include <algorithm>

namespace velmora {

namespace {
// Filled cells use integer division: 15 of 60 gives 15*30/60 = 7 '#' and 25%.
constexpr int kBarWidth = 30;
// Longer lines are cut to this width. Shorter ones are padded to it, so the remains of an earlier,
// longer line are overwritten.
constexpr std::size_t kLineWidth = 78;
}  // namespace

void TConsoleProgress::Show(const std::string& aCaption, int aValue, int aMax) {
    // A maximum of zero or below is ignored, so Draw never divides by zero.
    if (!fEnabled || aMax <= 0) return;
    if (!aCaption.empty()) fCaption = aCaption;
    fValue = aValue;
    fMax = aMax;
    Draw();
}

void TConsoleProgress::Draw() {
    const int value = std::clamp(fValue, 0, fMax);
    // The long long product keeps value*30 and value*100 from overflowing int for large counts.
    const int filled = static_cast<int>(static_cast<long long>(value) * kBarWidth / fMax);
    const int percent = static_cast<int>(static_cast<long long>(value) * 100 / fMax);
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(percent) + "% " + fCaption;
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    if (fShown && line == fDrawn) return;
    fOut << '\r' << line << std::string(kLineWidth - line.size(), ' ') << std::flush;
    fDrawn = line;
    fShown = true;
}

void TConsoleProgress::Clear() {
    if (!fShown) return;
    fOut << '\r' << std::string(kLineWidth, ' ') << '\r' << std::flush;
    fShown = false;
}

void TConsoleProgress::Redraw() {
    if (fEnabled && fMax > 0) Draw();
}

}  // namespace velmora
