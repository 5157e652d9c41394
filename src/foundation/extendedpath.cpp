/*
 * Turns a path into the extended-length form as text only, and tests existence with a choice about
 * dangling links.
 */
#include "extendedpath.h"

#include <QFileInfo>

namespace qv {

namespace {

const QString kLongPrefix = QStringLiteral("\\\\?\\");
const QString kUncPrefix = QStringLiteral("\\\\?\\UNC\\");
constexpr int kMaxShortPath = 248;

} // namespace

QString ExtendedPath(const QString &path)
{
    if (path.startsWith(kLongPrefix))
        return path;
    // A network path "\\srv\share" becomes "\\?\UNC\srv\share": the two leading backslashes are
    // dropped, not kept.
    if (path.startsWith(QLatin1String("\\\\")))
        return kUncPrefix + path.mid(2);
    if (path.length() >= 2 && path.at(1) == QLatin1Char(':') && path.length() >= kMaxShortPath)
        return kLongPrefix + path;
    return path;
}

bool FileExistsXL(const QString &path, bool followLink)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so only the isSymLink test catches a dangling one.
    return info.exists() || (!followLink && info.isSymLink());
}

} // namespace qv
