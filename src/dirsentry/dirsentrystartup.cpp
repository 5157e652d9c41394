/*
 * Gathers everything the program needs at start-up: version and caption texts, the settings folder
 * and the files inside it, the documents folder, the engine program's location, the UI language
 * and the command-line switches. ForProcess sets up the locale formats first, then derives each
 * value in turn and parses the options last.
 */
#include "dirsentrystartup.h"

#include "foundation/findengineprogram.h"
#include "foundation/environment.h"
#include "foundation/localeformats.h"
#include "foundation/options.h"
#include "foundation/standardfolders.h"
#include "foundation/translate.h"
#include "foundation/versiontexts.h"
#include "foundation/versioninfo.h"

#include <QDir>
#include <QStandardPaths>

void DirsentryStartup::ParseOptions(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        // Only arguments starting with "/" or "-" are options; anything else, such as a file name,
        // is skipped.
        if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-')))
            continue;
        const QString text = arg.mid(1);
        // Options are tried in a fixed order, hide, dark then force, and the first match wins.
        // Unknown options are ignored.
        if (qv::MatchesOption(text, QStringLiteral("hide")))
            hide = true;
        else if (qv::MatchesOption(text, QStringLiteral("dark")))
            dark = true;
        else if (qv::MatchesOption(text, QStringLiteral("force")))
            force = true;
    }
}

DirsentryStartup DirsentryStartup::ForProcess(const QStringList &arguments)
{
    DirsentryStartup s;
    // Before any date is formatted (the program file's date in the version text).
    qv::SetLocaleFormats(QLocale());
    s.version = qv::CutVersion(QString::fromLatin1(qvVersionRecord.version), 3);
    s.progVersName =
        qv::ProgramNameAndVersion(QStringLiteral("Dirsentry"), QStringLiteral(" - Vers. 1.0"), 3).NameVersion;
    // For example "… (name - 64-bit 1.2.3)": the pointer size picks the bitness text at compile
    // time.
    s.caption = _("File change monitoring with direct backup") + QStringLiteral(" (") +
                QString::fromLatin1(qvVersionRecord.internalName) +
                (sizeof(void *) == 8 ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit")) +
                QLatin1Char(' ') + s.version + QLatin1Char(')');
    QString appData = qv::ApplicationDataFolder();
    if (appData.isEmpty())
        appData = QDir::homePath() + QStringLiteral("/.config");
    const QString appPath = appData + QStringLiteral("/Quorvane6/");
    const QString folder = qv::SuiteSettingsFolder();
    // The suite folder is used only when it exists or can be created; otherwise the per-user
    // Quorvane6 folder under application data is used.
    s.settingsFolder = QDir().mkpath(folder) ? folder : appPath;
    s.iniName = s.settingsFolder + QStringLiteral("Dirsentry.ini");
    // A first start in another settings folder takes over the suite folder's file, else
    // the one of the previous version.
    if (!qv::CopyFromSuiteFolder(s.iniName))
        qv::CopyFromPreviousVersion(appData, s.iniName);
    s.suiteIni = s.settingsFolder + QStringLiteral("Quorvane.ini");
    s.userPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (s.userPath.isEmpty())
        s.userPath = QDir::homePath();
    // Ensures a trailing slash so file names can be appended directly.
    if (!s.userPath.endsWith(QLatin1Char('/')))
        s.userPath += QLatin1Char('/');
    s.qvPath = FindEngineProgram(qv::ProgramFolder());
    s.language = qv::LanguageCode();
    s.ParseOptions(arguments);
    return s;
}
