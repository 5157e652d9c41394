/*
 * Works out where the engine will write a task's log by reading the task's LogName and filling its
 * placeholders the way the engine does. The destination is expanded first when the name begins
 * with "%dest%", because both the "%dest%" and "%volume%" values come from it. Then one clock
 * reading fills the date and time placeholders, and the user, computer and volume values follow.
 * An absolute result is returned as it is; otherwise it is placed in engineLogFolder.
 */
#include "tasklogfile.h"

#include "foundation/clock.h"
#include "foundation/pathutils.h"
#include "foundation/placeholderexpansion.h"
#include "foundation/system/drives.h"
#include "foundation/system/identity.h"
#include "foundation/unicodeinifile.h"
#include "tasks/taskkeys.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace K = BujKeys;

namespace {

const QString DestPlaceholder = QStringLiteral("%dest%");

// Placeholders match in any letter case, so "%TaskName%" is replaced too.
void replaceIgnoringCase(QString &text, const char *placeholder, const QString &value)
{
    text.replace(QLatin1String(placeholder), value, Qt::CaseInsensitive);
}

// "%evar(NAME)%" → the value of the environment variable NAME; left alone when it is not set.
QString expandEnvironment(const QString &text)
{
    // The pattern captures the name inside the parentheses and lets any text without '%' or '('
    // stand between "%evar" and '('. Text between matches is copied unchanged.
    static const QRegularExpression evar(QStringLiteral("%evar[^%(]*\\(([^)%]+)\\)%"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    auto it = evar.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The name is converted to the local 8-bit encoding because the environment lookup takes a
        // byte string.
        const QByteArray name = m.captured(1).toLocal8Bit();
        result += text.mid(last, m.capturedStart() - last);
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                              : m.captured(0);
        last = m.capturedEnd();
    }
    return result + text.mid(last);
}

// The volume name of a destination: the label of its volume-name form, or else the label of
// the local filesystem that holds it.
QString volumeName(const QString &dest)
{
    QString label;
    // A destination starting with ':' is in volume-name form, and its label comes from the text
    // alone.
    if (dest.startsWith(QLatin1Char(':'))) {
        QString rest;
        qv::CutVolumeLabel(dest, &label, &rest);
        return label;
    }
    // Empty, relative or non-local destinations give no volume name.
    if (dest.isEmpty() || !qv::IsAbsolute(dest) || !qv::IsLocalPath(dest))
        return QString();
    return qv::GetVolumeLabel(dest, label) ? label : QString();
}

} // namespace

QString TaskLogFileName(const QString &taskFile, const QString &engineLogFolder)
{
    if (!QFileInfo(taskFile).isFile())
        return QString();
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(taskFile);
    QString name = ini.ReadString(K::LogName.Section(), K::LogName.Name(), QString());
    if (name.isEmpty())
        return QString();
    // "%taskname%" is the task file's name without its extension, so ".../tb-x.buj" gives "tb-x".
    replaceIgnoringCase(name, "%taskname%", qv::RemoveExt(QFileInfo(taskFile).fileName()));

    QString dest = ini.ReadString(K::Destination.Section(), K::Destination.Name(), QString());
    // Unless the name begins with "%dest%", dest stays as stored; it is also kept unexpanded when
    // ResolveVolumePath returns 2.
    if (name.startsWith(DestPlaceholder, Qt::CaseInsensitive) && !dest.isEmpty()) {
        QString resolved = dest;
        QString label;
        if (qv::ResolveVolumePath(resolved, label, false) != 2) {
            replaceIgnoringCase(resolved, "%volume%",
                                ini.ReadString(K::DirSection(0), K::Volume.Name(), QString()));
            resolved = expandEnvironment(resolved);
            // The engine also fills the folder placeholders of its destination.
            resolved = qv::ExpandPathPlaceholders(resolved);
            // The date placeholders of the destination use the task's BackupCount as counter, 1
            // when absent.
            dest = qv::ExpandDatePlaceholders(resolved, ini.ReadInteger(K::Global, K::BackupCount.Name(), 1));
        }
    }

    // All time placeholders come from this one reading, so date and time agree.
    const QDateTime now = qv::Now();
    replaceIgnoringCase(name, "%date%", now.date().toString(QStringLiteral("yyyy-MM-dd")));
    replaceIgnoringCase(name, "%time%", now.time().toString(QStringLiteral("HHmmss")));
    // Year and week as the suite's placeholders count them: the week's own year at the turn
    // of the year.
    replaceIgnoringCase(name, "%yaw%", qv::ExpandDatePlaceholders(QStringLiteral("%yaw%"), 0));
    replaceIgnoringCase(name, "%yam%", now.date().toString(QStringLiteral("yyyy-MM")));
    replaceIgnoringCase(name, "%year%", now.date().toString(QStringLiteral("yyyy")));
    replaceIgnoringCase(name, "%username%", qv::GetUserName());
    replaceIgnoringCase(name, "%computername%", qv::GetComputerName());
    replaceIgnoringCase(name, "%dest%", dest);
    // Replaced with nothing, so a "%drive%" simply disappears from the name.
    replaceIgnoringCase(name, "%drive%", QString()); // paths here have no drive part
    replaceIgnoringCase(name, "%volume%", volumeName(dest));

    if (qv::IsAbsolute(name) || name.startsWith(DestPlaceholder, Qt::CaseInsensitive))
        return name;
    return qv::AddSeparator(engineLogFolder) + name;
}
