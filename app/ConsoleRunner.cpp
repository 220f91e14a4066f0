/*
 * Command-line entry of the console updater. RunConsole reads the arguments, then runs the five
 * workflow steps in the current directory. Alternatively it enters each named directory in turn,
 * runs the steps there, returns to the start directory and combines the exit codes. RunSteps
 * connects a TUpdateWorkflow to the console: log lines go to standard output, while engine
 * messages and failure causes go to standard error with the password masked. A progress bar is
 * cleared before each line, and the first failing step ends that directory.
 */
#include "ConsoleRunner.h"

#include "ConsoleProgress.h"
#include "ProgramVersion.h"

#include "UpdateSettings.h"
#include "UpdateText.h"
#include "UpdateWorkflow.h"

#include "qorComponent.h"
#include "qorStatement.h"

#include <filesystem>
#include <functional>
#include <ostream>

namespace velmora {

namespace {

const char* const kUsage =
    "Usage: velmora-update-console [--server HOST] [--allow-data-loss] [DIR...]\n"
    "Run in the directory of the application: updates Velmora.fdb from Update/Source.fdb\n"
    "(steps 1 to 5 of the update window). Each DIR named is such a directory instead: they\n"
    "are updated one after the other, each with its own backups, saved scripts and log, and\n"
    "one that fails stops no other; a summary line per DIR ends the run.\n"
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
    "error), 2 bad arguments, 3 refused: the update would lose stored data. Several DIRs:\n"
    "1 when one failed, else 3 when one was refused, else 0.\n";

// Installs a message-box replacement for the lifetime of the run.
class TMessageRoute {
public:
    // The handler is set for the whole process. The destructor removes it, and because route is
    // declared after workflow and progress, this happens before the locals it refers to are
    // destroyed.
    explicit TMessageRoute(qor::TShowMessageHandler aHandler) { qor::SetShowMessageHandler(std::move(aHandler)); }
    ~TMessageRoute() { qor::SetShowMessageHandler(nullptr); }
    TMessageRoute(const TMessageRoute&) = delete;
    TMessageRoute& operator=(const TMessageRoute&) = delete;
};

// The five steps in the working directory; the exit status of one directory (0, 1 or 3) and, in
// aOutcome, what became of it in a few words.
int RunSteps(const std::string& server, bool allowDataLoss, TConsoleStreams aStreams, std::string& aOutcome);

}  // namespace

int RunConsole(const std::vector<std::string>& aArgs, TConsoleStreams aStreams) {
    std::string server = "127.0.0.1";
    bool allowDataLoss = false;
    std::vector<std::string> directories;
    // Arguments are read left to right, so --help or --version ends the run with 0 only when no
    // bad argument comes before it.
    for (std::size_t i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == "--help" || aArgs[i] == "-h") {
            aStreams.Out << kUsage;
            return 0;
        }
        if (aArgs[i] == "--version") {
            aStreams.Out << "velmora-update-console " << GetAppVersion() << '\n';
            return 0;
        }
        // A trailing "--server" without a value falls through to the unexpected-argument error,
        // exit 2.
        if (aArgs[i] == "--server" && i + 1 < aArgs.size()) {
            server = aArgs[++i];
            continue;
        }
        if (aArgs[i] == "--allow-data-loss") {
            allowDataLoss = true;
            continue;
        }
        // An empty argument or any unknown option starting with '-' is rejected.
        if (!aArgs[i].empty() && aArgs[i][0] != '-') {
            directories.push_back(aArgs[i]);
            continue;
        }
        aStreams.Err << "velmora-update-console: unexpected argument \"" << aArgs[i] << "\"\n" << kUsage;
        return 2;
    }
    if (directories.empty()) {
        std::string outcome;
        return RunSteps(server, allowDataLoss, aStreams, outcome);
    }
    // Each directory in turn, from the directory the program started in.
    const std::filesystem::path start = std::filesystem::current_path();
    std::vector<std::pair<std::string, std::string>> outcomes;
    bool failed = false, refused = false;
    for (const std::string& directory : directories) {
        std::error_code ec;
        std::filesystem::current_path(start / directory, ec);
        std::string outcome;
        // A directory that cannot be entered keeps code 1 and counts as failed.
        int code = 1;
        if (ec) {
            outcome = "cannot be entered: " + ec.message();
            aStreams.Err << "velmora-update-console: " << directory << " " << outcome << '\n' << std::flush;
        } else {
            if (directories.size() > 1) aStreams.Out << "=== " << directory << " ===\n" << std::flush;
            code = RunSteps(server, allowDataLoss, aStreams, outcome);
        }
        failed = failed || code == 1;
        refused = refused || code == 3;
        outcomes.emplace_back(directory, outcome);
        // The result of returning to the start directory is not checked.
        std::filesystem::current_path(start, ec);
    }
    if (directories.size() > 1)
        for (const auto& [directory, outcome] : outcomes) aStreams.Out << "velmora-update-console: " << directory << ": " << outcome << '\n';
    aStreams.Out << std::flush;
    // A failure outranks a refusal: codes 3, 0 and 1 for three directories give 1.
    return failed ? 1 : refused ? 3 : 0;
}

namespace {

int RunSteps(const std::string& server, bool allowDataLoss, TConsoleStreams aStreams, std::string& aOutcome) {
    // Read after the directory change, so the settings file of the directory being updated
    // applies.
    const TConnectionSettings settings = ReadConnectionSettings();
    TConsoleProgress progress(aStreams.Err, aStreams.ProgressBar);
    TWorkflowHost host;
    // Clearing first keeps log text from mixing with the bar. The next Progress call draws the bar
    // again.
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
    // An empty caption keeps the last one, and no caption is ever set here.
    host.Progress = [&](int aValue, int aMaxValue) { progress.Show({}, aValue, aMaxValue); };
    TUpdateWorkflow workflow(settings, host);
    workflow.Server = server;
    auto toErr = [&](const std::string& aText) {
        progress.Clear();
        // The password is masked in everything sent to standard error.
        aStreams.Err << qor::qorMaskPassword(aText, settings.Password) << '\n' << std::flush;
    };
    // The engine's messages are also kept in the run's log file.
    TMessageRoute route([&](const std::string& aText) {
        workflow.RecordMessage(aText);
        toErr(aText);
    });

    // Steps 3 and 5 fail when any statement failed, even if the call itself returned true.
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
        // An exception is logged and shown like a message, then treated as a failed step.
        try {
            ok = step();
        } catch (const std::exception& e) {
            workflow.RecordMessage(e.what());
            toErr(e.what());
        }
        // Cleared before the failure lines or the next step's output.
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
            aOutcome = std::string("step ") + number + (refused ? " refused: the update would lose stored data" : " failed");
            return refused ? 3 : 1;
        }
    }
    // Reached only when all steps returned true.
    aOutcome = "updated: all five steps ran";
    return 0;
}

}  // namespace

}  // namespace velmora
