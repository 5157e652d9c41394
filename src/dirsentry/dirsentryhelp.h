#pragma once

#include <QString>

// The help page of Dirsentry's windows (the menu's "Help") and the part of it each window's
// F1 opens. Whole literals, so the help test finds every anchor named here.
inline QString DirsentryHelpTopic()
{
    return QStringLiteral("qv-watchdog.html");
}

namespace DirsentryHelp {
inline QString MainWindow() { return QStringLiteral("qv-watchdog.html#main"); }
inline QString StatusWindow() { return QStringLiteral("qv-watchdog.html#status"); }
inline QString PendingFiles() { return QStringLiteral("qv-watchdog.html#files"); }
inline QString Hint() { return QStringLiteral("qv-watchdog.html#hint"); }
inline QString Filter() { return QStringLiteral("qv-watchdog.html#filter"); }
inline QString SelectDirectory() { return QStringLiteral("qv-watchdog.html#select"); }
} // namespace DirsentryHelp
