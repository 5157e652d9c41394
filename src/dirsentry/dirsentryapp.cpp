#include "dirsentryapp.h"

#include "dialogs/widgetdialoglayer.h"
#include "foundation/environment.h"
#include "foundation/system/windowstyle.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "mainform.h"
#include "signalwatcher.h"
#include "suitesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>

#include <cstdio>

DirsentryApp::DirsentryApp(const DirsentryStartup &startup, DirsentryMonitor::Services services, bool withWindow)
    : m_startup(startup), m_monitor(std::make_unique<DirsentryMonitor>(std::move(services))),
      m_signals(new SignalWatcher(this)), m_withWindow(withWindow)
{
    m_monitor->SetIniName(startup.iniName);
    const SuiteSettings suite = SuiteSettings::Read(startup.suiteIni, startup.settingsFolder, startup.language);
    m_monitor->SetTaskReader(TaskReader(suite.driveId, suite.noCompress));
    m_monitor->SetLogFolder(suite.logDir);
    DirsentryConfig defaults;
    defaults.jobDir = startup.userPath + QStringLiteral("Quorvane/");
    m_monitor->LoadSettings(defaults);
    if (startup.hide)
        m_monitor->Config().sysTray = true;

    connect(m_signals, &SignalWatcher::Signalled, this, &DirsentryApp::shutDown);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DirsentryApp::saveNow);
    if (auto *gui = qobject_cast<QGuiApplication *>(qApp)) {
        gui->setQuitOnLastWindowClosed(false);
        // The session is ending: the pending lists must survive.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { saveNow(); });
    }
    if (withWindow) {
        qv::SetDarkStyleName(qv::DarkStyleDefaultName());
        if (UsesDarkStyle(startup))
            qv::SetDarkMode(true);
        m_window = std::make_unique<TMainForm>(m_monitor.get(), startup);
        // Messages from shared code (help, hints) appear as boxes over the window.
        qv::WidgetDialogLayer::install(m_window.get());
    }
    else
        connect(m_monitor.get(), &DirsentryMonitor::LogLine, this, [](const QString &line) {
            const QByteArray text = (QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QLatin1Char('\n')).toUtf8();
            std::fputs(text.constData(), stdout);
            std::fflush(stdout);
        });
    if (!withWindow)
        connect(m_monitor.get(), &DirsentryMonitor::WatchersReady, this, [](int count) {
            std::printf("%s\n", QString(_("Monitoring %1 directories")).arg(count).toUtf8().constData());
            std::fflush(stdout);
        });
}

DirsentryApp::~DirsentryApp()
{
    m_window.reset();
}

bool DirsentryApp::CanRunWithoutDisplay(const DirsentryStartup &startup)
{
    return startup.force && startup.hide && qEnvironmentVariableIsEmpty("DISPLAY")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool DirsentryApp::UsesDarkStyle(const DirsentryStartup &startup)
{
    return startup.dark ||
           ReadFlagFromIni(qv::LanguageFile(), QStringLiteral("Config"), QStringLiteral("DarkMode"), false);
}

bool DirsentryApp::Start()
{
    if (m_window) {
        m_window->CheckForce();
        m_signals->Watch();
        return true;
    }
    m_monitor->CheckEntries();
    QString error;
    if (!m_monitor->StartMonitoring(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    // Up to here a signal ends the process; from now on it saves the pending files first.
    m_signals->Watch();
    return true;
}

void DirsentryApp::saveNow()
{
    m_monitor->SaveSettings();
}

void DirsentryApp::shutDown(int)
{
    // Pending files are kept for the next start rather than copied now: the process may
    // be given only a few seconds. Running workers end after their current file; the
    // files they have not reached stay pending.
    for (auto &e : m_monitor->Entries()) {
        if (e->DirWatch)
            e->DirWatch->Stop();
    }
    m_monitor->StopWorkers();
    m_monitor->WaitForWorkers();
    m_monitor->SaveSettings();
    QCoreApplication::quit();
}
