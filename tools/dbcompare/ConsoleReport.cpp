#include "ConsoleReport.h"

#include <algorithm>

namespace dbcompare {

namespace {
constexpr int kBarWidth = 30;
constexpr std::size_t kLineWidth = 78;
}  // namespace

std::string MaskPassword(const std::string& aText, const std::string& aPassword) {
    if (aPassword.empty()) return aText;
    std::string text = aText;
    const std::string mask = "********";
    for (std::size_t pos = text.find(aPassword); pos != std::string::npos; pos = text.find(aPassword, pos + mask.size()))
        text.replace(pos, aPassword.size(), mask);
    return text;
}

TConsoleReport::TConsoleReport(std::ostream& aErr, std::string aPassword, bool aProgressBar)
    : fErr(aErr), fPassword(std::move(aPassword)), fBar(aProgressBar) {}

TConsoleReport::~TConsoleReport() { EndProgress(); }

void TConsoleReport::Line(const std::string& aText) {
    Erase();
    fErr << Masked(aText) << '\n';
    Draw();
}

void TConsoleReport::Error(const std::string& aText) {
    ++fErrors;
    Line("error: " + aText);
}

void TConsoleReport::Progress(const std::string& aCaption, int aValue, int aMax) {
    if (!fBar) return;
    if (!aCaption.empty()) fCaption = aCaption;
    fValue = aValue;
    fMax = aMax;
    Draw();
}

void TConsoleReport::EndProgress() {
    Erase();
    fErr.flush();
}

void TConsoleReport::Draw() {
    if (!fBar || fMax <= 0) return;
    const int value = std::clamp(fValue, 0, fMax);
    const int filled = value * kBarWidth / fMax;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(value * 100 / fMax) + "% " + Masked(fCaption);
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    fErr << line << std::string(kLineWidth - line.size(), ' ');
    fErr.flush();
    fDrawn = true;
}

void TConsoleReport::Erase() {
    if (!fDrawn) return;
    fErr << '\r' << std::string(kLineWidth, ' ') << '\r';
    fDrawn = false;
}

}  // namespace dbcompare
