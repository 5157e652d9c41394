#pragma once

#include <QList>
#include <QString>

// One report of the worker to its owner: a change (action >= 0, text = file name
// relative to the watched directory) or an error (action < 0, code and text).
struct WatchChange {
    int action = -1;
    QString text;
    int errorCode = 0;

    bool IsError() const { return action < 0; }
};

using WatchChangeList = QList<WatchChange>;
