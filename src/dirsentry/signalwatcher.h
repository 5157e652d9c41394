#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal in the main thread (a self-pipe
// written by the handler), so that the program can save its pending files and quit
// cleanly. Until Watch() is called the signals end the process at once: during
// start-up there is nothing to save yet, and no event loop runs that could handle them.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

    // Installs the handlers; call it first thing in main. The constructor calls it too.
    static void InstallEarly();
    // From now on the signals arrive as Signalled (call it when the event loop is about to run).
    void Watch();

Q_SIGNALS:
    void Signalled(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
