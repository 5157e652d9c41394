#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal in the main thread (a self-pipe
// written by the handler), so that the program can save its pending files and quit
// cleanly.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void Signalled(int signal);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
