// A workflow host that records what the workflow shows.
#pragma once

#include "UpdateWorkflow.h"

#include <string>
#include <vector>

namespace velmora::test {

struct RecordingHost {
    std::vector<std::string> Log;  // the lines of the current step (its separator not included)
    std::vector<std::string> AllLines;  // every line shown during the test, separators included
    std::vector<std::string> ScriptPane;
    int LastProgress = -1, LastMax = -1;

    TWorkflowHost Host() {
        TWorkflowHost host;
        host.StepStarted = [this](const std::string& aSeparator) {
            Log.clear();
            if (!aSeparator.empty()) AllLines.push_back(aSeparator);
        };
        host.AppendLog = [this](const std::string& aLine) {
            Log.push_back(aLine);
            AllLines.push_back(aLine);
        };
        host.Progress = [this](int aValue, int aMax) {
            LastProgress = aValue;
            LastMax = aMax;
        };
        host.ScriptPane = [this](const std::vector<std::string>& aLines) { ScriptPane = aLines; };
        return host;
    }
    bool Logged(const std::string& aLine) const {
        for (const std::string& line : Log)
            if (line == aLine) return true;
        return false;
    }
};

}  // namespace velmora::test
