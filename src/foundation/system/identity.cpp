/*
 * Answers identity questions through the installed SystemEnvironment. Version values come from the
 * program's built-in version record, and any file other than the running executable is refused.
 */
#include "identity.h"

#include "foundation/versioninfo.h"
#include "systemenvironment.h"

#include <QFileInfo>

namespace qv {

QString GetUserName()
{
    return SystemEnv()->userName();
}

QString GetUserNameEx()
{
    const QString user = GetUserName();
    const QString host = GetComputerName();
    // Either part missing gives the plain user name: anna with an empty host stays anna, and with
    // host box it becomes anna@box.
    return host.isEmpty() || user.isEmpty() ? user : user + QLatin1Char('@') + host;
}

QString GetComputerName()
{
    return SystemEnv()->hostName();
}

QString GetVersionString(const QString &file, const QString &key)
{
    // Both sides are compared as canonical paths, so links and relative names that lead to the
    // executable still match.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!file.isEmpty() && QFileInfo(file).canonicalFilePath() != self)
        return QString();
    if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion"))
        return QString::fromUtf8(qvVersionRecord.version).trimmed();
    if (key == QLatin1String("InternalName") || key == QLatin1String("ProductName"))
        return QString::fromUtf8(qvVersionRecord.internalName).trimmed();
    if (key == QLatin1String("OriginalFileName"))
        return QFileInfo(self).fileName();
    return QString();
}

} // namespace qv
