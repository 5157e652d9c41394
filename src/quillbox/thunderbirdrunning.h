#pragma once

#include "thunderbirdsystem.h"

#include <QStringList>

// Whether Thunderbird runs, and why we think so (one text per finding).
struct TbRunningState {
    bool running = false;
    QStringList reasons;
};

// Whether `name` (a short name, a path or argv[0]) names Thunderbird's executable.
bool IsThunderbirdName(const QString &name);

// Thunderbird runs when one of the user's processes is Thunderbird (any instance: native,
// Flatpak or Snap), or when a profile folder's `lock` names a live process of the user, or its
// `.parentlock` is locked by another process.
TbRunningState ThunderbirdRunning(const QStringList &profileFolders, const ThunderbirdSystem &system);
