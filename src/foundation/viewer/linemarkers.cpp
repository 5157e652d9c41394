/*
 * Finds the lines that begin with a marker text, and steps through the sorted line numbers that
 * scan returns by binary search.
 */
#include "linemarkers.h"

#include <algorithm>

namespace qv {

QList<int> LineMarkers::scan(QStringView text, const QString &marker)
{
    QList<int> lines;
    if (marker.isEmpty())
        return lines;
    int line = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (text.mid(start, end - start).startsWith(marker))
            lines.append(line);
        ++line;
        start = end + 1;
    }
    return lines;
}

int LineMarkers::next(const QList<int> &lines, int fromLine, bool forward)
{
    if (forward) {
        // `lines` must be sorted ascending. upper_bound finds the first line above fromLine, so
        // fromLine itself is skipped: for lines {2, 5, 9} and fromLine 5, the result is 9.
        auto it = std::upper_bound(lines.cbegin(), lines.cend(), fromLine);
        return it == lines.cend() ? -1 : *it;
    }
    // lower_bound finds the first line at or above fromLine, and the entry before it is the
    // nearest one below: for {2, 5, 9} and fromLine 5, the result is 2.
    auto it = std::lower_bound(lines.cbegin(), lines.cend(), fromLine);
    return it == lines.cbegin() ? -1 : *(it - 1);
}

} // namespace qv
