// velmora-update: the update window.
#include "MainWindow.h"
#include "ProgramSetup.h"
#include "ProgramVersion.h"

#include <QApplication>
#include <QScreen>

#include <cstring>
#include <iostream>

namespace {

// Printed to standard output by --help and, after a rejected argument, to standard error following
// the error line.
const char* const kUsage =
    "Usage: velmora-update [--help | --version]\n"
    "Opens the update window. Run in the directory of the application: steps 1 to 5 update\n"
    "Velmora.fdb from Update/Source.fdb (velmora-update-console runs them without a window).\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text (no window is opened)\n"
    "  --version      the program's version (no window is opened)\n"
    "\n"
    "Exit status: 0 the window was closed, 2 wrong arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window toolkit starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "velmora-update " << velmora::GetAppVersion() << '\n';
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The toolkit has taken its own options (-platform, ...); anything left is not ours.
    if (app.arguments().size() > 1) {
        // Index 0 is the program itself, so at(1) is the first leftover argument; only that one is
        // named before exit status 2.
        std::cerr << "velmora-update: unexpected argument \"" << app.arguments().at(1).toStdString() << "\"\n"
                  << kUsage;
        return 2;
    }
    velmora::UseEnvironmentLocale();
    // The window owns the workflow, built from the connection settings read here; the reference
    // below stays valid while the window lives.
    velmora::TMainF window(velmora::ReadConnectionSettings());
    velmora::TUpdateWorkflow& workflow = window.Workflow();
    // These equal the workflow's member defaults: the program backed up, the master in Update and
    // the target.
    workflow.sProgramName = "Velmora";
    workflow.sSourceDB = "Source.fdb";
    workflow.sTargetDB = "Velmora.fdb";
    velmora::ApplyDefaultFont();
    // Centres the window on the screen's available area (skipped when it has no screen) before it
    // is shown maximized.
    if (QScreen* screen = window.screen()) window.move(screen->availableGeometry().center() - window.rect().center());
    window.showMaximized();
    return app.exec();
}
