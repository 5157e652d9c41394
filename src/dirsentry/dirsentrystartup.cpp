#include "dirsentrystartup.h"

#include "foundation/translate.h"
#include "foundation/versioninfo.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// A leading part of the option name, letter case ignored; "/" alone matches the first tried.
bool matchesOption(const QString &text, const QString &name)
{
    return name.startsWith(text.toLower());
}

QString threePartVersion()
{
    return QString::fromLatin1(qvVersionRecord.version).section(QLatin1Char('.'), 0, 2);
}

} // namespace

void DirsentryStartup::ParseOptions(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-')))
            continue;
        const QString text = arg.mid(1);
        if (matchesOption(text, QStringLiteral("hide")))
            hide = true;
        else if (matchesOption(text, QStringLiteral("dark")))
            dark = true;
        else if (matchesOption(text, QStringLiteral("force")))
            force = true;
    }
}

DirsentryStartup DirsentryStartup::ForProcess(const QStringList &arguments)
{
    DirsentryStartup s;
    s.version = threePartVersion();
    s.progVersName = QStringLiteral("Dirsentry (") + _("Vers.") + QLatin1Char(' ') + s.version + QLatin1Char(')');
    s.caption = _("File change monitoring with direct backup") + QStringLiteral(" (")
                + QString::fromLatin1(qvVersionRecord.internalName)
                + (sizeof(void *) == 8 ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit")) + QLatin1Char(' ')
                + s.version + QLatin1Char(')');
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    s.settingsFolder = config + QStringLiteral("/Quorvane6/");
    if (!QDir().mkpath(s.settingsFolder))
        s.settingsFolder = config + QLatin1Char('/');
    s.iniName = s.settingsFolder + QStringLiteral("Dirsentry.ini");
    s.suiteIni = s.settingsFolder + QStringLiteral("Quorvane.ini");
    s.userPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (s.userPath.isEmpty())
        s.userPath = QDir::homePath();
    if (!s.userPath.endsWith(QLatin1Char('/')))
        s.userPath += QLatin1Char('/');
    s.qvPath = QStandardPaths::findExecutable(QStringLiteral("quorvane"));
    s.language = qv::TranslationLanguage();
    s.ParseOptions(arguments.mid(1));
    return s;
}
