#pragma once

// Shared by the restore and move tests: a Thunderbird registry from the Linux fixture in a
// temporary folder, and a process list in which Thunderbird runs or not.
#include "quillbox/thunderbirdsystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace qvtest {

class FakeTbSystem : public ThunderbirdSystem {
public:
    bool running = false;
    qint64 userId() const override { return 1000; }
    QList<TbProcessInfo> processes() const override
    {
        if (!running)
            return {};
        TbProcessInfo p;
        p.pid = 4242;
        p.uid = 1000;
        p.comm = QStringLiteral("thunderbird");
        return {p};
    }
    bool process(qint64, TbProcessInfo *) const override { return false; }
    QString linkTarget(const QString &) const override { return QString(); }
    qint64 linkTime(const QString &) const override { return -1; }
    qint64 lockHolder(const QString &) const override { return -1; }
};

inline QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Thunderbird's folder below `root` ("<root>/tb/") with the fixture's profiles.ini and
// installs.ini; the profile "work" lies in "<root>/elsewhere/workprof". Returns the folder.
inline QString makeRegistry(const QString &root)
{
    const QString tb = root + QStringLiteral("/tb/");
    const QString work = root + QStringLiteral("/elsewhere/workprof");
    writeBytes(tb + QStringLiteral("profiles.ini"),
               readBytes(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/profiles.ini"))
                   .replace("/tmp/tbhome1/elsewhere/workprof", QFile::encodeName(work)));
    writeBytes(tb + QStringLiteral("installs.ini"),
               readBytes(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/installs.ini")));
    for (const QString &folder :
         {tb + QStringLiteral("ydh0s1q3.default-release"), tb + QStringLiteral("abc123.jürgen"), work})
        writeBytes(folder + QStringLiteral("/prefs.js"), "user_pref(\"x\", 1);\n");
    return tb;
}

} // namespace qvtest
