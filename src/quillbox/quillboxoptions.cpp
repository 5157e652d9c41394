/*
 * Turns the command line into QuillboxOptions, then combines it with what QuillboxPlaces reports
 * about the system to get the folders and files Quillbox uses. ResolveQuillboxPaths derives the
 * settings folder, settings file, task folder and log folders from both. TakeOverQuillboxSettings
 * then copies an older settings file into place when no /ini: was given. The mode words of /end:,
 * /suspend: and /prompt: are matched by prefix in a fixed order.
 */
#include "quillboxoptions.h"

#include "foundation/environment.h"
#include "foundation/options.h"
#include "foundation/pathutils.h"
#include "foundation/placeholderexpansion.h"
#include "foundation/standardfolders.h"
#include "foundation/system/drives.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    // Surrounding blanks are ignored: " 12 " gives 12, while "abc" or an empty value gives the
    // fallback.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Leading part of `word` typed in any letter case (an empty value matches the first word).
bool matchesWord(const QString &value, const QString &word)
{
    return qv::MatchesOption(value, word);
}

QString absoluteAgainst(const QString &dir, const QString &path)
{
    if (path.isEmpty() || qv::IsAbsolutePath(path))
        return path;
    // cleanPath drops a trailing slash, so it is put back: dir "/home/u" with path "jobs/x/" gives
    // "/home/u/jobs/x/".
    const QString cleaned = QDir::cleanPath(qv::AddSeparator(dir) + path);
    return path.endsWith(QLatin1Char('/')) ? qv::AddSeparator(cleaned) : cleaned;
}

} // namespace

TDownMode DownModeFromText(const QString &value)
{
    if (matchesWord(value, QStringLiteral("shutdown")))
        return dmShutdown;
    // Lockdown gives the same mode as shutdown; because it is tried before logoff, "l" and "lo"
    // select it rather than logoff.
    if (matchesWord(value, QStringLiteral("lockdown")))
        return dmShutdown;
    if (matchesWord(value, QStringLiteral("logoff")))
        return dmLogOff;
    if (matchesWord(value, QStringLiteral("restart")))
        return dmRestart;
    if (matchesWord(value, QStringLiteral("poweroff")))
        return dmPowerOff;
    return dmNone;
}

TSuspendMode SuspendModeFromText(const QString &value)
{
    if (matchesWord(value, QStringLiteral("standby")))
        return smStandby;
    if (matchesWord(value, QStringLiteral("hibernate")))
        return smHibernate;
    return smNone;
}

int StatusPromptFromText(const QString &value)
{
    if (matchesWord(value, QStringLiteral("wait")))
        return 0;
    if (matchesWord(value, QStringLiteral("quiet")))
        return 2;
    if (matchesWord(value, QStringLiteral("error")))
        return 3;
    if (matchesWord(value, QStringLiteral("silent")))
        return 4;
    // Any word that matches none of these gives 1.
    return 1;
}

void QuillboxOptions::Parse(const QStringList &arguments)
{
    for (const QString &arg : arguments) {
        // Only the first argument that is not an option names the profile; later ones are skipped.
        if (!qv::IsOptionArgument(arg)) {
            if (MailProfile.isEmpty())
                MailProfile = arg;
            continue;
        }
        // Drops the leading option character; an option that matches none of the words below is
        // passed over here.
        QString text = arg.mid(1);
        if (qv::MatchesOption(text, QStringLiteral("force")))
            Force = true;
        else if (qv::MatchesValueOption(text, QStringLiteral("ini")))
            IniArg = text;
        else if (qv::MatchesValueOption(text, QStringLiteral("taskdir")))
            JobDirArg = text;
        else if (qv::MatchesValueOption(text, QStringLiteral("backupdir")))
            BuDir = text;
        else if (qv::MatchesValueOption(text, QStringLiteral("logmode")))
            LogMode = numberOr(text, 0);
        else if (qv::MatchesValueOption(text, QStringLiteral("logdir")))
            LogDirArg = text;
        else if (qv::MatchesOption(text, QStringLiteral("dark")))
            UseDarkMode = true;
        else if (qv::MatchesValueOption(text, QStringLiteral("exclude")))
            ExcludedDirs = text;
        else if (qv::MatchesValueOption(text, QStringLiteral("end")))
            LogOffMode = DownModeFromText(text);
        else if (qv::MatchesValueOption(text, QStringLiteral("suspend")))
            SuspendMode = SuspendModeFromText(text);
        else if (qv::MatchesValueOption(text, QStringLiteral("wait")))
            WaitDelay = numberOr(text, 5);
        else if (qv::MatchesValueOption(text, QStringLiteral("prompt")))
            StatusPrompt = StatusPromptFromText(text);
    }
}

QString QuillboxIniFileName()
{
    return QStringLiteral("Quillbox.ini");
}

QuillboxPlaces QuillboxPlaces::ForProcess()
{
    QuillboxPlaces p;
    const QString appData = qv::ApplicationDataFolder();
    // With no application data folder AppPath stays empty, which later puts the settings beside
    // the program.
    if (!appData.isEmpty())
        p.AppPath = qv::AddSeparator(appData) + QStringLiteral("Quorvane6/");
    p.SuiteFolder = qv::SuiteSettingsFolder();
    p.ProgramFolder = qv::AddSeparator(qv::ProgramFolder());
    p.ProgramOnUsb = qv::IsUsbDrive(p.ProgramFolder);
    p.UserPath = qv::GetDefaultFolders().UserPath;
    // Never a task folder relative to wherever the program was started.
    if (p.UserPath.isEmpty())
        p.UserPath = qv::AddSeparator(QDir::homePath());
    p.CurrentDir = QDir::currentPath();
    return p;
}

QuillboxPaths ResolveQuillboxPaths(const QuillboxOptions &options, const QuillboxPlaces &places)
{
    QuillboxPaths r;

    // A program on a USB stick keeps its settings with it.
    if (places.AppPath.isEmpty() || places.ProgramOnUsb)
        r.SettingsFolder = places.ProgramFolder;
    else
        r.SettingsFolder = places.SuiteFolder.isEmpty() ? places.AppPath : places.SuiteFolder;
    r.SettingsFolder = qv::AddSeparator(r.SettingsFolder);

    if (!options.LogDirArg.isEmpty())
        r.LogDir = qv::AddSeparator(qv::ExpandPathPlaceholders(options.LogDirArg));

    // When the chosen folder cannot be created, the suite folder is used instead, but only when it
    // is known.
    if (!QDir().mkpath(r.SettingsFolder) && !places.AppPath.isEmpty())
        r.SettingsFolder = qv::AddSeparator(places.AppPath);
    r.SuiteIni = r.SettingsFolder + QStringLiteral("Quorvane.ini");

    QString suiteJobDir;
    if (QFileInfo(r.SuiteIni).isFile()) {
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(r.SuiteIni);
        suiteJobDir = ini.ReadString(QStringLiteral("Config"), QStringLiteral("JobDir"), QString());
        // The engine keeps its logs where it likes, whichever task folder we use.
        r.EngineLogDir = ini.ReadString(QStringLiteral("Config"), QStringLiteral("ProtDir"), QString());
    }
    // A /taskdir: that expands to nothing or names no existing folder falls back below; it is
    // never created here.
    if (!options.JobDirArg.isEmpty()) {
        r.JobDir = qv::ExpandPathPlaceholders(options.JobDirArg);
        if (!r.JobDir.isEmpty())
            r.JobDir = absoluteAgainst(places.CurrentDir, qv::AddSeparator(r.JobDir));
    }
    // The default UserPath + "Quorvane/" is taken without checking that it exists; the engine's
    // JobDir replaces it only when that folder exists.
    if (r.JobDir.isEmpty() || !QFileInfo(r.JobDir).isDir()) {
        r.JobDir = places.UserPath + QStringLiteral("Quorvane/");
        if (!suiteJobDir.isEmpty() && QFileInfo(suiteJobDir).isDir())
            r.JobDir = qv::AddSeparator(suiteJobDir);
    }
    // Made absolute against CurrentDir in every case, which also covers a relative JobDir from the
    // engine's settings.
    r.JobDir = absoluteAgainst(places.CurrentDir, r.JobDir);

    r.IniGiven = !options.IniArg.isEmpty();
    if (!r.IniGiven) {
        r.IniName = r.SettingsFolder + QuillboxIniFileName();
        return r;
    }
    QString name = qv::ExpandPathPlaceholders(options.IniArg);
    const QString fileName = QFileInfo(name).fileName();
    // "/x/y/" gives "/x/y/Quillbox.ini" and "/x/cfg" gives "/x/cfg/Quillbox.ini"; "/x/my.cfg"
    // stays as is.
    if (qv::IsAbsolutePath(name)) {
        if (name.endsWith(QLatin1Char('/')) || qv::GetExt(fileName).isEmpty())
            r.IniName = qv::AddSeparator(name) + QuillboxIniFileName();
        else
            r.IniName = name;
    } else if (!name.contains(QLatin1Char('/'))) {
        // A bare "mine" becomes settings folder + "mine.ini", while "mine.cfg" keeps its
        // extension.
        r.IniName = r.SettingsFolder + name;
        if (!name.contains(QLatin1Char('.')))
            r.IniName += QStringLiteral(".ini");
    } else {
        // "sub/mine" and "sub/mine.cfg" get ".ini" appended; "sub/mine.INI" is kept because the
        // extension is compared without regard to case.
        if (qv::GetExt(fileName).compare(QLatin1String("ini"), Qt::CaseInsensitive) != 0)
            name += QStringLiteral(".ini");
        r.IniName = absoluteAgainst(places.CurrentDir, name);
    }
    return r;
}

void TakeOverQuillboxSettings(const QuillboxPaths &paths)
{
    // A settings file named with /ini: is never filled from older places.
    if (paths.IniGiven)
        return;
    // The previous version's file is tried only when the copy from the suite folder returns false
    // and an application data folder is known.
    if (!qv::CopyFromSuiteFolder(paths.IniName)) {
        const QString appData = qv::ApplicationDataFolder();
        if (!appData.isEmpty())
            qv::CopyFromPreviousVersion(appData, paths.IniName);
    }
}
