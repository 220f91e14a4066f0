// dbcompare: the comparison engine on the command line, for administrators and CI jobs.
#include "ConsoleReport.h"
#include "DbCompareOptions.h"
#include "DbCompareRun.h"
#include "ManyTargets.h"

#include "ProgramSetup.h"
#include "ProgramVersion.h"
#include "UpdateSettings.h"

#include "qorComponent.h"
#include "qorStatement.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    velmora::UseEnvironmentLocale();
    // An interrupt ends the run at once, also while a server keeps it waiting.
    velmora::EndOnInterrupt("dbcompare", dbcompare::exError);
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
    if (options.Admin.Version) {
        std::cout << "dbcompare " << velmora::GetAppVersion() << '\n';
        return 0;
    }
    const dbcompare::TCredentials credentials =
        dbcompare::ResolveCredentials(options.User, velmora::DefaultSettingsSources());

    // No window here: a message meant for a message box is an error line.
    qor::SetShowMessageHandler([&credentials](const std::string& aText) {
        std::cerr << "dbcompare: " << qor::qorMaskPassword(aText, credentials.Password) << '\n';
    });
    if (options.Many) {
        // Targets that run finish their current statement; none is started after an interrupt.
        velmora::StopOnInterrupt("dbcompare", "interrupted: no further target is started (again to end at once)",
                                 dbcompare::exError);
        return dbcompare::RunManyTargets(options, credentials, std::cout, std::cerr);
    }
    return dbcompare::RunDbCompare(options, credentials, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
