#pragma once

// A copier for tests: writes the source bytes (gz/zip are not produced, only named),
// records each call and fails for sources whose names are listed.
#include "dirsentry/filecopier.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

class FakeCopier : public FileCopier {
public:
    struct Call {
        QString source;
        QString dest;
        quint16 options;
    };

    int Copy(const QString &source, const QString &dest, quint16 options, QString *sysMsg) override
    {
        if (hold)
            hold->acquire();
        QMutexLocker lock(&m_mutex);
        calls.append({source, dest, options});
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return 0x1000 | 270;
        QFile out(dest);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0x1000 | 257;
        out.write(in.readAll());
        for (const QString &name : failFor) {
            if (source.endsWith(name)) {
                if (sysMsg)
                    *sysMsg = failMessage;
                return 0x1000 | 261; // partly written, as a failed write leaves it
            }
        }
        return 0;
    }
    QString ErrorText(int code) const override { return QStringLiteral("error %1").arg(code, 0, 16); }

    QList<Call> calls;
    QStringList failFor;
    QString failMessage;        // the system's text of those failures
    QSemaphore *hold = nullptr; // when set, each copy waits for one release

private:
    QMutex m_mutex;
};
