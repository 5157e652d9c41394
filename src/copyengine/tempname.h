#pragma once

#include <QString>

// The name a new copy carries until it is complete (coTempName): a hidden file in the
// destination's folder, ".<name>.qv<6 letters>.part", so a crash never leaves a
// truncated file under the final name and a later pass can recognise the leftover.
QString TempCopyName(const QString &dest);
// True when `fileName` (a name without folder) was made by TempCopyName.
bool IsTempCopyName(const QString &fileName);
