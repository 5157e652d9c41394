#pragma once

#include <QString>
#include <QStringList>

// The suite's backup engine "quorvane": in the program folder of the running program,
// else the path stored by the suite's installation (machine registry file,
// Software\Quorvane6 Program), else on the search path (`searchPath` empty: $PATH;
// only its absolute folders count).
// Only executable files count; the result is empty when none is found.
// Unlike the engine's Windows home, the current directory is not searched: a program
// there would run with the user's rights just because of where the user stood.
QString FindEngineProgram(const QString &programFolder, const QStringList &searchPath = {});

// The engine's executable name.
QString EngineProgramName();
