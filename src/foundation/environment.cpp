/*
 * Works out where the program and its settings file live and which language it runs in.
 * InitProgramPaths sets the settings file path in shared state. SelectLanguage may then redirect
 * that path from the command line and reads the language from it, so it needs the path set first.
 * ExpandEnvironmentVariables replaces %NAME% references in option values.
 */
#include "environment.h"

#include "languagecodes.h"
#include "options.h"
#include "pathutils.h"
#include "registrysettings.h"
#include "translate.h"
#include "unicodeinifile.h"
#include "versioninfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace qv {
namespace {

QString g_languageFile;
QString g_relativePath;
QString g_languageCode = QStringLiteral("en");

// Without a slash, lastIndexOf gives -1, so the whole text is returned.
QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Keeps the trailing slash: "a/b.cfg" gives "a/", and "b.cfg" gives empty text.
QString folderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

QString ProgramFolder()
{
    // Works before an application object exists, unlike applicationDirPath().
    return AddSeparator(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

QString ProgramName()
{
    const QString name = QString::fromUtf8(qvVersionRecord.internalName);
    if (!name.isEmpty())
        return name;
    // Falls back to the executable's name without its last extension.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).completeBaseName();
}

QString ApplicationDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString GetSuiteSettingsFolder(const QString &Default)
{
    return ReadUserRegistryString(QStringLiteral("Software\\Quorvane6"), QStringLiteral("IniPath"), Default);
}

void InitProgramPaths(const QString &Path, const QString &CfgName, const QStringList &Arguments)
{
    const QString name = CfgName.isEmpty() ? ProgramName() + QStringLiteral(".cfg") : CfgName;
    QString folder = Path;
    g_relativePath.clear();
    // A relative Path is taken below the application-data folder and remembered, so
    // RelativeSettingsPath can give it back.
    if (!IsAbsolutePath(Path)) {
        folder = ApplicationDataFolder() + QLatin1Char('/') + Path;
        g_relativePath = Path;
    }
    g_languageFile = AddSeparator(folder) + name;
    g_languageCode = SelectLanguage(Arguments);
    SetTranslationLanguage(g_languageCode);
}

QString SelectLanguage(const QStringList &Arguments)
{
    QString code;
    QString settings;
    bool portable = false;
    for (const QString &arg : Arguments) {
        // Only arguments starting with '/' or '-' count as options; a later /lang or /ini replaces
        // an earlier one.
        if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-')))
            continue;
        QString option = arg.mid(1);
        if (MatchesValueOption(option, QStringLiteral("lang"))) {
            code = option.left(2);
        } else if (MatchesValueOption(option, QStringLiteral("ini"))) {
            settings = ExpandEnvironmentVariables(option);
        } else if (MatchesOption(option, QStringLiteral("portable"))) {
            portable = true;
            // Portable mode falls back to the program folder only when no /ini came earlier; an
            // /ini after it still replaces that folder.
            if (settings.isEmpty())
                settings = ProgramFolder();
        }
    }

    if (!settings.isEmpty()) {
        // A value ending in '/' names a folder and keeps the current file name.
        if (settings.endsWith(QLatin1Char('/'))) {
            g_languageFile = settings + fileNamePart(g_languageFile);
        } else {
            // Only portable mode takes the file name from the option, through ChangeExt with
            // "cfg"; otherwise the name from InitProgramPaths stays. A non-portable "x.ini" with
            // no folder keeps both the current folder and the current name, so it changes nothing.
            const QString name = portable ? ChangeExt(fileNamePart(settings), QStringLiteral("cfg"))
                                          : fileNamePart(g_languageFile);
            const bool hasFolder = settings.contains(QLatin1Char('/'));
            QString folder;
            if (IsAbsolutePath(settings))
                folder = folderPart(settings);
            else if (portable && !hasFolder)
                folder = ProgramFolder();
            else if (portable)
                folder = ProgramFolder() + folderPart(settings);
            else if (!hasFolder)
                folder = folderPart(g_languageFile);
            else
                folder = ExpandPath(folderPart(settings));
            g_languageFile = AddSeparator(folder) + name;
        }
    }

    // The language comes from /lang first, then from LangID in [Language] of the settings file,
    // then from the system. The first two are cut to two characters.
    if (code.isEmpty())
        code = TUnicodeIniFile::CreateForRead(g_languageFile)
                   .ReadString(QStringLiteral("Language"), QStringLiteral("LangID"), QString())
                   .left(2);
    if (code.isEmpty())
        code = SystemLanguageCode();
    // Catalogue folders are lower case, and file names are case-sensitive here.
    return code.toLower();
}

QString LanguageFile()
{
    return g_languageFile;
}

QString RelativeSettingsPath()
{
    return g_relativePath;
}

QString LanguageCode()
{
    return g_languageCode;
}

bool IsAbsolutePath(const QString &Path)
{
    return IsAbsolute(Path);
}

QString ExpandEnvironmentVariables(const QString &Text)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString result;
    qsizetype pos = 0;
    while (pos < Text.size()) {
        const qsizetype open = Text.indexOf(QLatin1Char('%'), pos);
        // A '%' without a partner ends the scan and is copied unchanged along with the rest.
        const qsizetype close = open < 0 ? -1 : Text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            result += Text.mid(pos);
            break;
        }
        const QString name = Text.mid(open + 1, close - open - 1);
        QString value = env.value(name);
        // An unset name expands to empty text. The case-insensitive search takes the first
        // matching key, so %home% finds HOME.
        if (!env.contains(name)) {
            // Settings written on other systems spell names in any case ("%UserProfile%").
            for (const QString &key : env.keys()) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    value = env.value(key);
                    break;
                }
            }
        }
        result += Text.mid(pos, open - pos) + value;
        pos = close + 1;
    }
    return result;
}

} // namespace qv
