#pragma once

#include "dirsentrymonitor.h"
#include "dirsentrystartup.h"

#include <QObject>

#include <memory>

class SignalWatcher;
class TMainForm;

// One run of the program: start-up, the monitor, the window where there is a desktop
// (or no window in the headless run), and a clean end on quit, on SIGTERM/SIGINT/SIGHUP
// and when the session ends.
class DirsentryApp : public QObject {
    Q_OBJECT
public:
    DirsentryApp(const DirsentryStartup &startup, DirsentryMonitor::Services services, bool withWindow);
    ~DirsentryApp() override;

    // Starts the job; returns false (after a message on stderr) when a headless run cannot
    // start monitoring.
    bool Start();
    DirsentryMonitor *Monitor() const { return m_monitor.get(); }
    TMainForm *Window() const { return m_window.get(); }

    // True when /force /hide may run without any display.
    static bool CanRunWithoutDisplay(const DirsentryStartup &startup);
    // /dark, or [Config] DarkMode=1 in the language file.
    static bool UsesDarkStyle(const DirsentryStartup &startup);

private:
    void shutDown(int signal);
    void saveNow();

    DirsentryStartup m_startup;
    std::unique_ptr<DirsentryMonitor> m_monitor;
    std::unique_ptr<TMainForm> m_window;
    SignalWatcher *m_signals;
    bool m_withWindow;
};
