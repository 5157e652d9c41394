/*
 * Builds the name, version and date texts used in titles and the info box. The version comes from
 * the executable's record; when the record holds none, the default set by SetVersionDefault is
 * used (ProgramNameAndVersion also sets it), and after that 0.0.0.0. CutVersion first drops the
 * build number and then further trailing parts, until the version has the wanted count.
 */
#include "versiontexts.h"

#include "environment.h"
#include "localeformats.h"
#include "translate.h"
#include "versioninfo.h"

#include <QFileInfo>

namespace qv {
namespace {

QString g_versionDefault;

QString programVersion()
{
    // Trimmed, so a record holding only blanks counts as empty.
    const QString version = QString::fromUtf8(qvVersionRecord.version).trimmed();
    if (!version.isEmpty())
        return version;
    return g_versionDefault.isEmpty() ? QStringLiteral("0.0.0.0") : g_versionDefault;
}

} // namespace

void SetVersionDefault(const QString &version)
{
    g_versionDefault = version;
}

QString CutVersion(const QString &version, int Count)
{
    // The last part is the build number.
    QString v = version.section(QLatin1Char('.'), 0, -2);
    // A version without dots has no build number to drop. section would give an empty string
    // there, so the version is kept whole.
    if (!version.contains(QLatin1Char('.')))
        v = version;
    while (v.contains(QLatin1Char('.')) && v.count(QLatin1Char('.')) >= Count)
        v = v.section(QLatin1Char('.'), 0, -2);
    return v;
}

QString VersionText(int Count)
{
    return _("Version") + QLatin1Char(' ') + CutVersion(programVersion(), Count);
}

QString ProgramTitle(int Count)
{
    // The bit width reflects the pointer size of this build, not of the system it runs on.
    QString title = QString::fromUtf8(qvVersionRecord.internalName) +
                    (sizeof(void *) == 8 ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit"));
    if (Count > 0)
        title += QStringLiteral(" (") + VersionText(Count) + QLatin1Char(')');
    return title;
}

QString ProgramFileDate()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return FormatDateTimeText(ShortDateFormat(), QFileInfo(exe.canonicalFilePath()).lastModified());
}

NameAndVersion ProgramNameAndVersion(const QString &Name, const QString &VersionDefault, int Count)
{
    // Sets the process-wide default, so later VersionText calls use it as well.
    SetVersionDefault(VersionDefault);
    NameAndVersion result;
    result.NameVersion = Name + QStringLiteral(" (") + VersionText(Count) + QLatin1Char(')');
    result.FileDate = ProgramFileDate();
    return result;
}

QString OrdinalText(int N)
{
    switch (N) {
    case 0:
        return _("no ");
    case 1:
        return _("1st ");
    case 2:
        return _("2nd ");
    case 3:
        return _("3rd ");
    default:
        // Every other number, negatives included, gets the number plus the translated suffix, e.g.
        // 4 gives "4th ".
        return QString::number(N) + _("th ");
    }
}

QString AboutText(const QString &OtherName, const QString &OtherVersion, const QString &Description,
                  int Count)
{
    QString text = ProgramTitle(Count) + QLatin1Char('\n') + Description;
    if (!OtherVersion.isEmpty())
        text += QStringLiteral("\n\n") + OtherName + QStringLiteral(" (") + _("Version") + QLatin1Char(' ') +
                CutVersion(OtherVersion, Count) + QLatin1Char(')');
    return text;
}

} // namespace qv
