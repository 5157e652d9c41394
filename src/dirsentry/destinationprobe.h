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
    // False when the destination's drive is of unknown type or has no root.
    virtual bool Available(const QString &path) = 0;
};
