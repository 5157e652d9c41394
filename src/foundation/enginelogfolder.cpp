/*
 * Picks the engine's log folder, falling back from the suite settings file to the given folder and
 * then to the application-data folder.
 */
#include "enginelogfolder.h"

#include "environment.h"
#include "unicodeinifile.h"

#include <QFileInfo>

namespace qv {

QString EngineLogFolder(const QString &suiteIni, const QString &settingsFolder)
{
    QString folder;
    if (!suiteIni.isEmpty() && QFileInfo(suiteIni).isFile()) {
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(suiteIni);
        folder = ini.ReadString(QStringLiteral("Config"), QStringLiteral("ProtDir"), QString());
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = settingsFolder;
    if (folder.isEmpty())
        folder = ApplicationDataFolder();
    // A folder "/var/log/q" becomes "/var/log/q/"; when every source is empty, the result stays
    // empty and gets no slash.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace qv
