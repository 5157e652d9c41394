#pragma once

#include <QString>

#include <functional>
#include <memory>

// Whether a task's destination can be written now: resolves the volume-name form
// (":Label:/rest") without prompting and asks whether the place exists.
class DestinationProbe {
public:
    virtual ~DestinationProbe() = default;
    // 0: no volume form (unchanged), 1: resolved (`path` and `label` set), 2: no such volume.
    virtual int ResolveVolume(QString *path, QString *label) = 0;
    // False when the destination's drive is of unknown type or has no root, or when the
    // medium it belongs on is not mounted (or another one than before). `label` is the
    // volume label `path` was resolved by, empty for a plain path. `shownName` gets the
    // name for the "not ready" line; it may stay empty.
    virtual bool Available(const QString &path, const QString &label, QString *shownName) = 0;
};
