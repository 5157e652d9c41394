#pragma once

#include <QString>

// The help page of Dirsentry's windows (F1, the menu's "Help").
inline QString DirsentryHelpTopic()
{
    return QStringLiteral("qv-watchdog.html");
}
