#pragma once

#include "matchlist.h"

#include <QString>

// Where a changed file goes below a task's destination and under which names its
// older versions are kept.
class DestinationLayout {
public:
    struct Plan {
        quint16 options = 0; // copy engine option bits
        QString suffix;      // "", ".gz" or ".zip"
    };

    // Drive part of a path: "X:" or "//server/share" forms; empty for a Linux path.
    static QString DrivePart(const QString &path);
    // Folder that stands for a drive part below the destination, with trailing "/";
    // empty for an empty drive part.
    static QString DriveFolderName(const QString &drivePart, const QString &pattern);
    // Destination file (without compression suffix) for `source`; `destRoot` ends with "/".
    // `drivePattern` empty: full original structure without a drive folder.
    static QString DestinationFile(const QString &destRoot, const QString &drivePattern,
                                   const QString &source);
    // Extension of the file name without dot; a leading dot alone makes no extension.
    static QString Extension(const QString &path);
    // Name of version `index` of `file`: "a.txt" -> "a.bak-2.txt", "a" -> "a.bak-2", plus suffix.
    static QString VersionName(const QString &file, int index, const QString &suffix);
    // Options and name suffix for compression 0/1/2 and the list of types kept uncompressed.
    static Plan PlanFor(int compress, const TMatchList &noCompress, const QString &source);
};
