#include "dirsentry/dirsentryapp.h"
#include "dirsentry/dirsentryservices.h"
#include "dirsentry/dirsentrystartup.h"
#include "dirsentry/dirsentrytray.h"
#include "dirsentry/signalwatcher.h"

#include "foundation/environment.h"
#include "foundation/options.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char *argv[])
{
    // A stop request during start-up (a slow folder, a damaged settings file) ends the process.
    SignalWatcher::InstallEarly();
    const QStringList arguments = qv::ArgumentsFromMain(argc, argv);
    qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")), QStringLiteral("Quorvane.cfg"),
                         arguments);
    DirsentryStartup options;
    options.ParseOptions(arguments);

    // The headless run (/force /hide without any display) needs no GUI at all.
    std::unique_ptr<QCoreApplication> app;
    bool withWindow = false;
    if (DirsentryApp::CanRunWithoutDisplay(options)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        Q_INIT_RESOURCE(dirsentry);
        withWindow = !(options.force && options.hide && !DirsentryTray::Available());
    }
    QCoreApplication::setApplicationName(QStringLiteral("Dirsentry"));
    const DirsentryStartup startup = DirsentryStartup::ForProcess(arguments);
    DirsentryApp dirsentry(startup, DirsentryServices::Create(startup.settingsFolder), withWindow);
    if (!dirsentry.Start())
        return 1;
    return app->exec();
}
