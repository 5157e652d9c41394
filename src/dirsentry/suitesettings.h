#pragma once

#include <QString>

// What Dirsentry reads from the suite's main settings file Quorvane.ini.
struct SuiteSettings {
    QString driveId;    // drive-name pattern
    QString noCompress; // types never compressed (comma text, sorted, no duplicates)
    QString logDir;     // folder of the daily logs, with trailing "/"

    // The built-in list of types that do not shrink when compressed.
    static QString BuiltInNoCompress();
    // Reads `suiteIni` when it exists; `settingsFolder` is the log folder fallback.
    static SuiteSettings Read(const QString &suiteIni, const QString &settingsFolder, const QString &language);
};
