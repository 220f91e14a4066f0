/*
 * Reports the outcome of a run over many targets. StateName gives the label for each state,
 * TargetExit maps a result to an exit status, and WorstExit ranks those statuses to get the run's
 * status. SummaryText and SummaryJson both draw on these, and on Detail and OneLine for the text
 * after a result. Both renderers keep the targets in the order given.
 */
#include "TargetSummary.h"

#include "DbCompareRun.h"
#include "PlanReport.h"

#include <algorithm>
#include <map>

namespace dbcompare {

namespace {

// One line: a message of several lines (a server's error) joined by "; ".
std::string OneLine(const std::string& aText) {
    // Any run of CR/LF becomes one "; " before the next character, and leading or trailing breaks
    // add nothing. Example: "a\r\nb\n" gives "a; b".
    std::string line;
    bool gap = false;
    for (const char c : aText) {
        if (c == '\r' || c == '\n') {
            gap = !line.empty();
            continue;
        }
        if (gap) line += "; ";
        gap = false;
        line += c;
    }
    return line;
}

// Refused counts the gate's entries rather than Statements. Other states return the flattened
// Detail, which may be empty; SummaryText then leaves out the ": ".
std::string Detail(const TTargetResult& aResult) {
    switch (aResult.State) {
        case TTargetState::Updated:
        case TTargetState::Differs:
            return std::to_string(aResult.Statements) + " statement(s)";
        case TTargetState::Refused:
            return std::to_string(aResult.DataLoss.size()) + " statement(s) would lose stored data";
        case TTargetState::SameDatabase:
            return "as " + aResult.Detail;
        default:
            return OneLine(aResult.Detail);
    }
}

}  // namespace

std::string StateName(TTargetState aState) {
    switch (aState) {
        case TTargetState::NotTouched: return "not touched";
        case TTargetState::Matched: return "matched";
        case TTargetState::Updated: return "updated and matched";
        case TTargetState::Differs: return "differences left";
        case TTargetState::Refused: return "refused by the data-loss gate";
        case TTargetState::Failed: return "failed";
        case TTargetState::NoAttach: return "could not attach";
        case TTargetState::Interrupted: return "interrupted";
        case TTargetState::SameDatabase: return "same database";
    }
    // Reached only by a value outside the enumerators, which counts as a failure.
    return "failed";
}

int TargetExit(const TTargetResult& aResult) {
    switch (aResult.State) {
        case TTargetState::Matched:
        case TTargetState::Updated:
        case TTargetState::SameDatabase: return exMatch;
        case TTargetState::Differs: return exDiffers;
        case TTargetState::Refused: return exRefused;
        default: return exError;
    }
}

int WorstExit(const std::vector<TTargetResult>& aResults) {
    // exError ranks above exRefused, and every other status ranks by its own value. So with
    // Differs and Refused the worst is exRefused. Strict > keeps the first of equal rank, and an
    // empty list gives exMatch.
    const auto rank = [](int aExit) { return aExit == exError ? 3 : aExit == exRefused ? 2 : aExit; };
    int worst = exMatch;
    for (const TTargetResult& result : aResults)
        if (rank(TargetExit(result)) > rank(worst)) worst = TargetExit(result);
    return worst;
}

std::string SummaryText(const std::vector<TTargetResult>& aResults) {
    // The column is at least as wide as "TARGET", and no wider than 60. A longer target gets no
    // padding and pushes its result to the right.
    std::size_t width = 6;
    for (const TTargetResult& result : aResults) width = std::max(width, std::min<std::size_t>(result.Target.size(), 60));
    const auto padded = [width](const std::string& aText) {
        return aText + std::string(aText.size() < width ? width - aText.size() : 0, ' ') + "  ";
    };
    std::string text = padded("TARGET") + "RESULT\n";
    // A std::map orders the totals by enum order, not by first appearance. Example: "3 target(s):
    // 2 matched, 1 failed".
    std::map<TTargetState, int> counts;
    for (const TTargetResult& result : aResults) {
        ++counts[result.State];
        const std::string detail = Detail(result);
        text += padded(result.Target) + StateName(result.State) + (detail.empty() ? "" : ": " + detail) + "\n";
        // In the text table each refused statement is flattened and indented under its target.
        for (const std::string& loss : result.DataLoss) text += "    " + OneLine(loss) + "\n";
    }
    std::string totals;
    for (const auto& [state, count] : counts)
        totals += (totals.empty() ? "" : ", ") + std::to_string(count) + " " + StateName(state);
    return text + std::to_string(aResults.size()) + " target(s): " + totals + "\n";
}

std::string SummaryJson(const std::vector<TTargetResult>& aResults) {
    std::string json = "{\n  \"exitStatus\": " + std::to_string(WorstExit(aResults)) + ",\n  \"targets\": [";
    for (std::size_t i = 0; i < aResults.size(); ++i) {
        const TTargetResult& r = aResults[i];
        // A comma goes before every entry but the first.
        json += std::string(i ? "," : "") + "\n    {\"target\": " + JsonString(r.Target) + ", \"file\": " +
                JsonString(r.FileName) + ", \"result\": " + JsonString(StateName(r.State)) +
                ", \"exitStatus\": " + std::to_string(TargetExit(r)) + ", \"statements\": " +
                std::to_string(r.Statements) + ", \"detail\": " + JsonString(OneLine(r.Detail)) + ", \"dataLoss\": [";
        // In JSON the dataLoss entries are passed as they are, unlike in the text table, which
        // flattens them with OneLine.
        for (std::size_t k = 0; k < r.DataLoss.size(); ++k) json += std::string(k ? ", " : "") + JsonString(r.DataLoss[k]);
        json += "]}";
    }
    return json + "\n  ]\n}\n";
}

}  // namespace dbcompare
