#include "dirsentry/dirsentryapp.h"
#include "dirsentry/dirsentryservices.h"
#include "dirsentry/dirsentrystartup.h"
#include "dirsentry/dirsentrytray.h"
#include "dirsentry/signalwatcher.h"

#include "dialogs/messagedialog.h"
#include "foundation/environment.h"
#include "foundation/options.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <cstdio>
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
    // Two programs on one settings file would copy and rotate the same files and overwrite
    // each other's pending lists. A lock left by a process that died is taken over.
    QDir().mkpath(startup.settingsFolder);
    QLockFile instance(QDir(startup.settingsFolder).filePath(QStringLiteral("Dirsentry.lock")));
    instance.setStaleLockTime(0);
    if (!instance.tryLock(200)) {
        qint64 pid = 0;
        QString host;
        QString name;
        instance.getLockInfo(&pid, &host, &name);
        const QString text = QString(_("Dirsentry is already running with the settings in \"%1\" (process %2)."))
                                 .arg(startup.settingsFolder)
                                 .arg(pid);
        std::fprintf(stderr, "Dirsentry: %s\n", text.toLocal8Bit().constData());
        if (withWindow)
            qv::MessageDialog::information(nullptr, QPoint(-1, -1), text);
        return 1;
    }
    DirsentryApp dirsentry(startup, DirsentryServices::Create(startup.settingsFolder), withWindow);
    if (!dirsentry.Start())
        return 1;
    return app->exec();
}
