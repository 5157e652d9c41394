/*
 * Decides whether a changed file, given by its "/"-separated path under the monitored folder,
 * belongs to the selection. The extension list and file-name filter are tested first. Then, while
 * the file still passes, the subfolder list and the subfolder-name filter are tested, each read
 * against IncludeSubDirs.
 */
#include "monfilter.h"

#include "copyengine/wildcardmask.h"
#include "destinationlayout.h"

bool TMonFilter::Passes(const QString &relativeName) const
{
    // E.g. "docs/sub/a.txt": slash 8, folder "docs/sub/", name "a.txt"; no slash gives -1, folder
    // "" and the whole name.
    const int slash = int(relativeName.lastIndexOf(QLatin1Char('/')));
    const QString folder = relativeName.left(slash + 1); // with trailing "/", empty at the top
    const QString name = relativeName.mid(slash + 1);
    const QString ext = DestinationLayout::Extension(name);

    bool pass = ExtList.Contains(ext) == IncludeExts && FileFilter.MatchesFilter(name);
    if (pass && !SubDirList.IsEmpty()) {
        bool m = false;
        for (const QString &sub : SubDirList.Items()) {
            // The folder itself and everything below it; a sibling "subway" is another folder.
            QString mask = sub;
            mask.replace(QLatin1Char('\\'), QLatin1Char('/'));
            while (mask.endsWith(QLatin1Char('/')))
                mask.chop(1);
            if (WildcardMask(QString(mask + QStringLiteral("/*"))).matches(folder)) {
                m = true;
                break;
            }
        }
        pass = m == IncludeSubDirs;
    }
    if (pass && SubDirFilter.Mode() != fmOff) {
        bool m = false;
        // A top-level file has no parts, so it passes only when IncludeSubDirs is false.
        const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            if (SubDirFilter.MatchesFilter(part)) {
                m = true;
                break;
            }
        }
        pass = m == IncludeSubDirs;
    }
    return pass;
}
