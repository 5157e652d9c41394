#pragma once

// Test doubles for the monitor: a change source the test fires by hand and a
// destination probe with a switch for "drive not ready".
#include "dirsentry/changesource.h"
#include "dirsentry/destinationprobe.h"

#include <QList>
#include <QPointer>

class FakeChangeSource : public ChangeSource {
public:
    bool Start(const QString &directory, QString *error) override
    {
        if (failStart) {
            *error = QStringLiteral("cannot watch");
            return false;
        }
        dir = directory;
        running = true;
        return true;
    }
    void Stop() override { running = false; }
    void fire(int action, const QString &name) { Q_EMIT Notify(action, name); }
    void fail(int code, const QString &message) { Q_EMIT Error(code, message); }

    QString dir;
    bool running = false;
    bool failStart = false;
};

class FakeProbe : public DestinationProbe {
public:
    int ResolveVolume(QString *path, QString *label) override
    {
        if (!path->startsWith(QLatin1Char(':')))
            return 0;
        const int end = int(path->indexOf(QLatin1Char(':'), 1));
        *label = path->mid(1, end - 1);
        if (!mounted.contains(*label))
            return 2;
        *path = mounted.value(*label) + path->mid(end + 1);
        return 1;
    }
    bool Available(const QString &, const QString &, QString *shownName) override
    {
        *shownName = shown;
        return available;
    }

    bool available = true;
    QString shown; // the name a destination that is not available is reported with
    QMap<QString, QString> mounted; // label -> mount point
};
