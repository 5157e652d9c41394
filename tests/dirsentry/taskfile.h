/*
 * Writes a backup task file in INI form: a [Global] section with fixed defaults (FtpBackup,
 * Compress and DestMode set to 0), the destination and the number of sources, then one DirNNN
 * section per source, each enabled with BackupMode 1. Extra keys from the spec come after the
 * defaults, and the dir000 extras go only into the first source's section. Nothing reaches disk
 * until Save is called at the end.
 */
#pragma once

// Writes backup task files (".buj") for tests, as the suite's engine stores them.
#include "foundation/unicodeinifile.h"

#include <QMap>
#include <QString>

struct TaskFileSpec {
    QString destination;
    QStringList sources;
    QMap<QString, QString> global;  // extra [Global] keys
    QMap<QString, QString> dir000;  // extra [Dir000] keys
};

inline void WriteTaskFile(const QString &path, const TaskFileSpec &spec)
{
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
    const QString g = QStringLiteral("Global");
    ini.WriteString(g, QStringLiteral("FtpBackup"), QStringLiteral("0"));
    ini.WriteString(g, QStringLiteral("Destination"), spec.destination);
    ini.WriteString(g, QStringLiteral("Compress"), QStringLiteral("0"));
    ini.WriteString(g, QStringLiteral("DestMode"), QStringLiteral("0"));
    ini.WriteInteger(g, QStringLiteral("DirCount"), int(spec.sources.size()));
    for (auto it = spec.global.begin(); it != spec.global.end(); ++it)
        ini.WriteString(g, it.key(), it.value());
    for (int i = 0; i < spec.sources.size(); ++i) {
        // Section names pad the index to three digits: index 7 gives Dir007 and index 12 gives
        // Dir012.
        const QString s = QStringLiteral("Dir%1").arg(i, 3, 10, QLatin1Char('0'));
        ini.WriteString(s, QStringLiteral("Enabled"), QStringLiteral("1"));
        ini.WriteString(s, QStringLiteral("Source"), spec.sources.at(i));
        ini.WriteString(s, QStringLiteral("BackupMode"), QStringLiteral("1"));
        if (i == 0) {
            for (auto it = spec.dir000.begin(); it != spec.dir000.end(); ++it)
                ini.WriteString(s, it.key(), it.value());
        }
    }
    ini.Save();
}
