#pragma once

#include <QString>

// The desktop's file operations as the programs call them: a file or folder tree
// is moved, copied or deleted without questions or progress of their own; the
// first error ends the operation. Results are 0 or an errno value (the system's
// text for it: qt_error_string); `message` names the file that failed.
namespace qv {

int ShellMove(const QString &source, const QString &destination, bool quiet = true,
              QString *message = nullptr);
int ShellCopy(const QString &source, const QString &destination, bool quiet = true,
              QString *message = nullptr);
// With `allowUndo` the files go to the trash; a trash that refuses is reported,
// and nothing is deleted then.
int ShellDelete(const QString &path, bool allowUndo, bool quiet = true, QString *message = nullptr);

} // namespace qv
