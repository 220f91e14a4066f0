// dbcompare: the comparison engine on the command line, for administrators and CI jobs.
#include "ConsoleReport.h"
#include "DbCompareOptions.h"
#include "DbCompareRun.h"

#include "qorComponent.h"
#include "qorUtils.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

// An interrupt asks the engine to stop between units of work; the run then ends as an error.
extern "C" void RequestStop(int) { qor::qorSetStopRequest(true); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    dbcompare::TDbCompareOptions options;
    std::string error;
    if (!dbcompare::ParseArguments(args, options, error)) {
        std::cerr << "dbcompare: " << error << "\n" << dbcompare::UsageText();
        return dbcompare::exError;
    }
    if (options.Help) {
        std::cout << dbcompare::UsageText();
        return 0;
    }
    const dbcompare::TCredentials credentials =
        dbcompare::ResolveCredentials(options.User, dbcompare::ProcessCredentialSources());

    qor::qorSetStopRequest(false);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // No window here: a message meant for a message box is an error line.
    qor::SetShowMessageHandler([&credentials](const std::string& aText) {
        std::cerr << "dbcompare: " << dbcompare::MaskPassword(aText, credentials.Password) << '\n';
    });
    return dbcompare::RunDbCompare(options, credentials, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
