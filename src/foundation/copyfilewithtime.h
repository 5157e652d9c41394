#pragma once

#include "extfilestreamerror.h"

#include <QString>

namespace qv {

// Copies a file and gives the copy the source's modification time (a time more
// than a day in the future becomes now) and permissions. `attr` < 0 keeps the
// source's permissions; otherwise 0x01 makes the copy read-only and anything else
// leaves it writable for its owner.
// The copy is written under a temporary name beside `dest` and renamed over it at
// the end, so a failed copy leaves an earlier `dest` untouched and no partial file.
// Failures raise ECopyError with the file concerned and the errno value (a disk
// that fills up gives ENOSPC).
void CopyFileWithTime(const QString &source, const QString &dest, int attr = -1, int bufSize = 256 * 1024);

} // namespace qv
