// velmora-update: the update window.
#include "MainWindow.h"
#include "ProgramSetup.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    velmora::UseEnvironmentLocale();
    velmora::TMainF window(velmora::ReadConnectionSettings());
    velmora::TUpdateWorkflow& workflow = window.Workflow();
    workflow.sProgramName = "Velmora";
    workflow.sSourceDB = "Source.fdb";
    workflow.sTargetDB = "Velmora.fdb";
    velmora::ApplyDefaultFont();
    if (QScreen* screen = window.screen()) window.move(screen->availableGeometry().center() - window.rect().center());
    window.showMaximized();
    return app.exec();
}
