/*
 * Shortcuts are freedesktop .desktop files. CreateShortcut writes an Application entry through
 * DesktopEntry, makes the file executable and asks the environment to mark it trusted.
 * ReadShortcut reads back the target, arguments, folder, comment and run-as-admin key. Link names
 * are mapped to .desktop names first, and the folder and notification functions forward to
 * SystemEnv().
 */
#include "shortcuts.h"

#include "desktopentry.h"
#include "systemenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace qv {
namespace {

const QString kRunAsAdminKey = QStringLiteral("X-Quorvane-RunAsAdmin");

QString iconValue(const QString &iconFile)
{
    static const QStringList images{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"),
                                    QStringLiteral("xpm"), QStringLiteral("ico"), QStringLiteral("jpg"),
                                    QStringLiteral("jpeg")};
    const QFileInfo info(iconFile);
    // Image files keep their path. Anything else becomes a lowercased base name to look up in the
    // icon theme, e.g. "/opt/app/Tool.exe" gives "tool".
    if (images.contains(info.suffix().toLower()))
        return iconFile;
    // A program file is no image: name the program's icon in the icon theme instead.
    return info.completeBaseName().toLower();
}

} // namespace

QString DesktopFileName(const QString &linkFile)
{
    // "Tool.lnk" becomes "Tool.desktop", and "Tool" becomes "Tool.desktop".
    if (linkFile.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return linkFile;
    if (linkFile.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        return linkFile.chopped(4) + QStringLiteral(".desktop");
    return linkFile + QStringLiteral(".desktop");
}

QString JoinArguments(const QStringList &words)
{
    QStringList out;
    for (QString word : words) {
        // Empty words and words holding a blank, tab or quote are wrapped in quotes, e.g. "a b" or
        // "". Each inner quote becomes a triple quote, which QProcess::splitCommand reads as one
        // literal quote, so CreateShortcut can split the text again.
        if (word.isEmpty() || word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('\t')) ||
            word.contains(QLatin1Char('"')))
            word = QLatin1Char('"') + word.replace(QStringLiteral("\""), QStringLiteral("\"\"\"")) +
                   QLatin1Char('"');
        out.append(word);
    }
    return out.join(QLatin1Char(' '));
}

int CreateShortcut(const QString &linkFile, const QString &target, const QString &iconFile,
                   const QString &arguments, const QString &workDir, const QString &description,
                   int iconIndex, bool runAsAdmin)
{
    // iconIndex is ignored. An empty target or link name gives EINVAL before anything is written.
    Q_UNUSED(iconIndex)
    if (target.isEmpty() || linkFile.isEmpty())
        return EINVAL;
    const QString file = DesktopFileName(linkFile);
    DesktopEntry entry;
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
    // The shown name is the file's base name: "My App.lnk" gives "My App".
    entry.setValue(QStringLiteral("Name"), QFileInfo(file).completeBaseName());
    if (!description.isEmpty())
        entry.setValue(QStringLiteral("Comment"), description);
    entry.setValue(QStringLiteral("Exec"),
                   DesktopEntry::execLine(QStringList{target} + QProcess::splitCommand(arguments)));
    if (!iconFile.isEmpty())
        entry.setValue(QStringLiteral("Icon"), iconValue(iconFile));
    if (!workDir.isEmpty())
        entry.setValue(QStringLiteral("Path"), workDir);
    entry.setValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    if (runAsAdmin)
        entry.setValue(kRunAsAdminKey, QStringLiteral("true"));
    // A save error is returned as it is, before the permissions are changed.
    if (const int error = entry.save(file))
        return error;
    // Desktops launch only executable entries.
    QFile::setPermissions(file,
                          QFile::permissions(file) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    SystemEnv()->markTrusted(file); // a desktop without metadata support does not need it
    return 0;
}

int CreateShortcut(const QString &linkFile, const QString &target, const QString &arguments,
                   const QString &workDir, const QString &description, bool runAsAdmin)
{
    // The target doubles as the icon, so a program target names its icon by lowercased base name.
    return CreateShortcut(linkFile, target, target, arguments, workDir, description, 0, runAsAdmin);
}

int ReadShortcut(const QString &linkFile, QString &target, QString &arguments, QString &workDir,
                 QString &description, bool &runAsAdmin)
{
    DesktopEntry entry;
    // On a load error the output arguments stay untouched.
    if (const int error = entry.load(DesktopFileName(linkFile)))
        return error;
    QStringList words = DesktopEntry::execWords(entry.value(QStringLiteral("Exec")));
    // An empty Exec gives an empty target and empty arguments. runAsAdmin is set only by the exact
    // value "true".
    target = words.isEmpty() ? QString() : words.takeFirst();
    arguments = JoinArguments(words);
    workDir = entry.value(QStringLiteral("Path"));
    description = entry.value(QStringLiteral("Comment"));
    runAsAdmin = entry.value(kRunAsAdminKey) == QLatin1String("true");
    return 0;
}

void NotifyDesktopChanged()
{
    SystemEnv()->notifyDesktopChanged();
}

QString DesktopFolder()
{
    return SystemEnv()->desktopFolder();
}

QString AutostartFolder()
{
    return SystemEnv()->autostartFolder();
}

} // namespace qv
