/*
 * Reads suite-wide defaults for Dirsentry: the drive-name pattern, the types never compressed (the
 * stored list merged with the built-in one) and the log folder. When the settings file is missing,
 * only the language-based drive pattern and the log folder are filled.
 */
#include "suitesettings.h"

#include "foundation/enginelogfolder.h"
#include "foundation/unicodeinifile.h"
#include "tasks/backuptask.h"
#include "tasks/matchlist.h"

#include <QFileInfo>

QString SuiteSettings::BuiltInNoCompress()
{
    return BackupTask::DefaultNoCompTypes();
}

SuiteSettings SuiteSettings::Read(const QString &suiteIni, const QString &settingsFolder,
                                  const QString &language)
{
    SuiteSettings s;
    // The default depends on the language. A DriveId stored in the settings file overrides it.
    s.driveId = language == QLatin1String("de") ? QStringLiteral("Lw?") : QStringLiteral("Drv?");
    if (QFileInfo(suiteIni).isFile()) {
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(suiteIni);
        const QString config = QStringLiteral("Config");
        s.driveId = ini.ReadString(config, QStringLiteral("DriveId"), s.driveId);
        QString stored = ini.ReadString(config, QStringLiteral("NoCompress"), QString());
        // Stored types come first, then a comma, then the built-in list. Passing the joined text
        // through TMatchList gives noCompress in that list's CommaText form.
        if (!stored.isEmpty())
            stored += QLatin1Char(',');
        TMatchList list;
        list.SetCommaText(stored + BuiltInNoCompress());
        s.noCompress = list.CommaText();
    }
    // The log folder is resolved whether or not the settings file exists.
    s.logDir = qv::EngineLogFolder(suiteIni, settingsFolder);
    return s;
}
