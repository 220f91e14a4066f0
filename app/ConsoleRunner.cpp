#include "ConsoleRunner.h"

#include "UpdateSettings.h"
#include "UpdateText.h"
#include "UpdateWorkflow.h"

#include "qorComponent.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace velmora {

namespace {

const char* const kUsage =
    "Usage: velmora-update-console [--server HOST]\n"
    "Run in the directory of the application: updates Velmora.fdb from Update/Source.fdb\n"
    "(steps 1 to 5 of the update window). HOST is the Firebird server, default 127.0.0.1.\n";

// A one-line progress bar on a terminal, cleared before each log line.
class TProgressLine {
public:
    TProgressLine(std::ostream& aErr, bool aEnabled) : fErr(aErr), fEnabled(aEnabled) {}
    void Show(int aValue, int aMaxValue) {
        if (!fEnabled || aMaxValue <= 0) return;
        const int width = 40;
        const int value = std::clamp(aValue, 0, aMaxValue);
        const int percent = static_cast<int>(static_cast<long long>(value) * 100 / aMaxValue);
        // Redrawn only when what it shows changes: a long script does not flood the terminal.
        if (fShown && percent == fPercent && aMaxValue == fMax) return;
        fPercent = percent;
        fMax = aMaxValue;
        const int filled = percent * width / 100;
        fErr << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << value << "/" << aMaxValue
             << std::flush;
        fShown = true;
    }
    void Clear() {
        if (!fShown) return;
        fErr << "\r\033[K" << std::flush;
        fShown = false;
    }

private:
    std::ostream& fErr;
    bool fEnabled;
    bool fShown = false;
    int fPercent = -1;
    int fMax = 0;
};

// Installs a message-box replacement for the lifetime of the run.
class TMessageRoute {
public:
    explicit TMessageRoute(qor::TShowMessageHandler aHandler) { qor::SetShowMessageHandler(std::move(aHandler)); }
    ~TMessageRoute() { qor::SetShowMessageHandler(nullptr); }
    TMessageRoute(const TMessageRoute&) = delete;
    TMessageRoute& operator=(const TMessageRoute&) = delete;
};

}  // namespace

int RunConsole(const std::vector<std::string>& aArgs, TConsoleStreams aStreams) {
    std::string server = "127.0.0.1";
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == "--help" || aArgs[i] == "-h") {
            aStreams.Out << kUsage;
            return 0;
        }
        if (aArgs[i] == "--server" && i + 1 < aArgs.size()) {
            server = aArgs[++i];
            continue;
        }
        aStreams.Err << "velmora-update-console: unexpected argument \"" << aArgs[i] << "\"\n" << kUsage;
        return 2;
    }

    const TConnectionSettings settings = ReadConnectionSettings();
    TProgressLine progress(aStreams.Err, aStreams.ProgressBar);
    TWorkflowHost host;
    host.AppendLog = [&](const std::string& aLine) {
        progress.Clear();
        aStreams.Out << aLine << '\n' << std::flush;
    };
    host.Progress = [&](int aValue, int aMaxValue) { progress.Show(aValue, aMaxValue); };
    auto toErr = [&](const std::string& aText) {
        progress.Clear();
        aStreams.Err << MaskPassword(aText, settings.Password) << '\n' << std::flush;
    };
    TMessageRoute route(toErr);

    TUpdateWorkflow workflow(settings, host);
    workflow.Server = server;

    const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
        {"1", [&] { return workflow.Load(); }},
        {"2", [&] { return workflow.Compare(); }},
        {"3", [&] { return workflow.Execute(); }},
        {"4", [&] { return workflow.Check(); }},
        {"5",
         [&] {
             workflow.Lists();
             return true;
         }},
    };
    for (const auto& [number, step] : steps) {
        bool ok = false;
        try {
            ok = step();
        } catch (const std::exception& e) {
            toErr(e.what());
        }
        progress.Clear();
        if (!ok) {
            aStreams.Err << "velmora-update-console: step " << number << " failed\n" << std::flush;
            return 1;
        }
    }
    return 0;
}

}  // namespace velmora
