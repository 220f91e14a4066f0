// A workflow host that records what the workflow shows.
#pragma once

#include "UpdateWorkflow.h"

#include <string>
#include <vector>

namespace velmora::test {

struct RecordingHost {
    std::vector<std::string> Log;  // the log pane since it was last emptied
    std::vector<std::string> AllLines;  // every line shown during the test
    std::vector<std::string> ScriptPane;
    int LastProgress = -1, LastMax = -1;

    TWorkflowHost Host() {
        TWorkflowHost host;
        host.ClearLog = [this] { Log.clear(); };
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
