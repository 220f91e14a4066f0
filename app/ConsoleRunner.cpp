#include "ConsoleRunner.h"

#include "ConsoleProgress.h"
#include "ProgramVersion.h"

#include "UpdateSettings.h"
#include "UpdateText.h"
#include "UpdateWorkflow.h"

#include "qorComponent.h"
#include "qorStatement.h"

#include <functional>
#include <ostream>

namespace velmora {

namespace {

const char* const kUsage =
    "Usage: velmora-update-console [--server HOST] [--allow-data-loss]\n"
    "Run in the directory of the application: updates Velmora.fdb from Update/Source.fdb\n"
    "(steps 1 to 5 of the update window).\n"
    "\n"
    "Options:\n"
    "  --server HOST      the Firebird server (host name or address, optionally /port),\n"
    "                     default 127.0.0.1\n"
    "  --allow-data-loss  run an update script that would lose stored data (otherwise it is\n"
    "                     not run: exit status 3, the statements and their rows on standard\n"
    "                     error)\n"
    "  -h, --help         this text\n"
    "  --version          the program's version\n"
    "\n"
    "Exit status: 0 all five steps ran, 1 a step failed (its number and reason on standard\n"
    "error), 2 bad arguments, 3 refused: the update would lose stored data.\n";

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
    bool allowDataLoss = false;
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == "--help" || aArgs[i] == "-h") {
            aStreams.Out << kUsage;
            return 0;
        }
        if (aArgs[i] == "--version") {
            aStreams.Out << "velmora-update-console " << GetAppVersion() << '\n';
            return 0;
        }
        if (aArgs[i] == "--server" && i + 1 < aArgs.size()) {
            server = aArgs[++i];
            continue;
        }
        if (aArgs[i] == "--allow-data-loss") {
            allowDataLoss = true;
            continue;
        }
        aStreams.Err << "velmora-update-console: unexpected argument \"" << aArgs[i] << "\"\n" << kUsage;
        return 2;
    }

    const TConnectionSettings settings = ReadConnectionSettings();
    TConsoleProgress progress(aStreams.Err, aStreams.ProgressBar);
    TWorkflowHost host;
    host.AppendLog = [&](const std::string& aLine) {
        progress.Clear();
        aStreams.Out << aLine << '\n' << std::flush;
    };
    host.StepStarted = [&](const std::string& aSeparator) {
        if (aSeparator.empty()) return;
        progress.Clear();
        aStreams.Out << aSeparator << '\n' << std::flush;
    };
    // Nobody to ask: only the command line allows a script that loses stored data.
    host.ConfirmDataLoss = [allowDataLoss](const std::string&) { return allowDataLoss; };
    host.Progress = [&](int aValue, int aMaxValue) { progress.Show({}, aValue, aMaxValue); };
    TUpdateWorkflow workflow(settings, host);
    workflow.Server = server;
    auto toErr = [&](const std::string& aText) {
        progress.Clear();
        aStreams.Err << qor::qorMaskPassword(aText, settings.Password) << '\n' << std::flush;
    };
    // The engine's messages are also kept in the run's log file.
    TMessageRoute route([&](const std::string& aText) {
        workflow.RecordMessage(aText);
        toErr(aText);
    });

    const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
        {"1", [&] { return workflow.Load(); }},
        {"2", [&] { return workflow.Compare(); }},
        // A failed statement leaves the target short of the master: the run has failed.
        {"3", [&] { return workflow.Execute() && !workflow.StatementsFailed(); }},
        {"4", [&] { return workflow.Check(); }},
        {"5", [&] { return workflow.Lists() && !workflow.StatementsFailed(); }},
    };
    for (const auto& [number, step] : steps) {
        bool ok = false;
        try {
            ok = step();
        } catch (const std::exception& e) {
            workflow.RecordMessage(e.what());
            toErr(e.what());
        }
        progress.Clear();
        if (!ok) {
            // Standard output keeps the log lines; why the run stopped goes to standard error.
            const bool refused = workflow.DataLossRefused();
            aStreams.Err << "velmora-update-console: step " << number
                         << (refused ? " refused: the update script would lose stored data "
                                       "(--allow-data-loss runs it)\n"
                                     : " failed\n");
            if (!workflow.FailureReason().empty()) aStreams.Err << workflow.FailureReason() << '\n';
            aStreams.Err << std::flush;
            return refused ? 3 : 1;
        }
    }
    return 0;
}

}  // namespace velmora
