/*
 * Maps a source path to its place below a backup destination. DrivePart splits off a drive letter
 * or UNC share, DriveFolderName turns it into a folder name, and DestinationFile joins root,
 * folder and the rest of the path with forward slashes. PlanFor picks the copy option bits and
 * name suffix from the compression mode.
 */
#include "destinationlayout.h"

#include "copyoptions.h"

namespace {

// Start of the file name within a path.
int nameStart(const QString &path)
{
    return int(path.lastIndexOf(QLatin1Char('/'))) + 1;
}

// Position of the extension's dot in the file name, or -1.
int extensionDot(const QString &path)
{
    const int start = nameStart(path);
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // The dot must lie after the first character of the name: ".bashrc" and "dir.d/file" both give
    // -1.
    return dot > start ? dot : -1;
}

QString withSlash(const QString &path)
{
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString DestinationLayout::DrivePart(const QString &path)
{
    // For example, "C:\x" gives "C:".
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return path.left(2);
    const bool unc = path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
    if (unc && path.size() > 2) {
        const QString rest = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const int server = int(rest.indexOf(QLatin1Char('/'), 2));
        if (server < 0)
            return path;
        const int share = int(rest.indexOf(QLatin1Char('/'), server + 1));
        // Returns the original text up to the share, so `\\srv\sh\a` gives `\\srv\sh` with its
        // backslashes kept; a path with no separator after the share is returned whole.
        return share < 0 ? path : path.left(share);
    }
    return QString();
}

QString DestinationLayout::DriveFolderName(const QString &drivePart, const QString &pattern)
{
    if (drivePart.isEmpty())
        return QString();
    QString name;
    // A UNC part keeps server and share as nested folders: "//srv/sh" gives "srv/sh/".
    if (drivePart.startsWith(QLatin1String("//")) || drivePart.startsWith(QLatin1String("\\\\")))
        name = drivePart.mid(2);
    else if (!drivePart.contains(QLatin1Char(':')))
        name = drivePart;
    else {
        const QString letter = drivePart.left(1).toUpper();
        // Each "?" in the pattern becomes the upper-case letter; otherwise the letter is appended.
        // With "c:", both "Drive?" and "Drive" give "DriveC/".
        name = pattern.contains(QLatin1Char('?')) ? QString(pattern).replace(QLatin1Char('?'), letter)
                                                  : pattern + letter;
    }
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return withSlash(name);
}

QString DestinationLayout::DestinationFile(const QString &destRoot, const QString &drivePattern,
                                           const QString &source)
{
    const QString drive = DrivePart(source);
    QString root = withSlash(destRoot);
    if (!drivePattern.isEmpty())
        root += DriveFolderName(drive, drivePattern);
    QString rest = source.mid(drive.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading slashes are stripped so the joined path stays below root. With root "/backup",
    // pattern "Drive?" and source "C:\data\a.txt", the result is "/backup/DriveC/data/a.txt".
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return root + rest;
}

QString DestinationLayout::Extension(const QString &path)
{
    const int dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString DestinationLayout::VersionName(const QString &file, int index, const QString &suffix)
{
    const QString tag = QStringLiteral(".bak-") + QString::number(index);
    const int dot = extensionDot(file);
    if (dot < 0)
        return file + tag + suffix;
    return file.left(dot) + tag + file.mid(dot) + suffix;
}

DestinationLayout::Plan DestinationLayout::PlanFor(int compress, const TMatchList &noCompress,
                                                   const QString &source)
{
    Plan plan;
    plan.options = DsCopyOption::Base;
    const bool compressible = !noCompress.Contains(Extension(source));
    if (compress == 1) {
        if (compressible) {
            plan.options |= DsCopyOption::Compress;
            plan.suffix = QStringLiteral(".gz");
        }
    } else if (compress == 2) {
        if (compressible)
            plan.options |= DsCopyOption::Compress;
        // Mode 2 always sets the zip bit and the .zip suffix but adds Compress only for
        // compressible types. Mode 1 adds Compress and .gz only for compressible types. Any other
        // mode keeps just the base options.
        plan.options |= DsCopyOption::ZipCompress;
        plan.suffix = QStringLiteral(".zip");
    }
    return plan;
}
