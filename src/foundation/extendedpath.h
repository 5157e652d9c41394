#pragma once

#include <QString>

namespace qv {

// The extended-length form of a path as the suite's task files and the backup
// engine write it: "\\?\" before drive paths of 248 characters or more and
// "\\?\UNC\" before network paths. A pure text function; on this system file
// operations take paths unchanged.
QString ExtendedPath(const QString &path);

// Whether a file exists; without `followLink` a dangling symbolic link counts too.
bool FileExistsXL(const QString &path, bool followLink = true);

} // namespace qv
