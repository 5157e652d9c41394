#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

// Lines that begin with a marker text (a log's section or error lines) and how to
// step between them.
class LineMarkers {
public:
    // 0-based numbers of the lines of `text` ("\n"-separated) that begin with `marker`;
    // none for an empty marker.
    static QList<int> scan(QStringView text, const QString &marker);
    // The nearest marked line after (forward) or before `fromLine`, or -1.
    static int next(const QList<int> &lines, int fromLine, bool forward);
};

} // namespace qv
