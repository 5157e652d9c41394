/*
 * Keeps a text as one "\n"-separated string, together with m_starts, the offset where each line
 * begins, and m_longest, the length of the longest line. fromFileText builds all three in one pass
 * while it rewrites the line ends in place. The string constructor and remove rebuild the index
 * with index(). Every constructor and index() put 0 in m_starts first, so even an empty text
 * counts as one empty line. All line accessors turn a line number into an offset through m_starts.
 */
#include "textlines.h"

#include <algorithm>
#include <cstring>

namespace qv {

TextLines::TextLines()
{
    m_starts.append(0);
}

TextLines::TextLines(QString text) : m_text(std::move(text))
{
    index();
}

TextLines TextLines::fromFileText(QString text, bool *crlf)
{
    // Line ends are found with the library's vectorised search and each line is moved
    // once, in place: a log of 50 MB must not be copied or shifted once per line end.
    TextLines lines;
    lines.m_starts.clear();
    lines.m_starts.reserve(text.size() / 48 + 16);
    lines.m_starts.append(0);
    bool sawCrLf = false;
    qsizetype longest = 0;
    const qsizetype size = text.size();
    QChar *data = text.data();
    const QStringView all(data, size);
    // nextLf and nextCr hold the next known position of each kind of line end. Each is searched
    // again only once the read position has passed it, so each search covers the text a single
    // time in all.
    qsizetype nextLf = all.indexOf(QLatin1Char('\n'));
    qsizetype nextCr = all.indexOf(QLatin1Char('\r'));
    qsizetype in = 0;
    qsizetype out = 0;
    // `in` is the read position and `out` the write position. Each line end of one or two
    // characters becomes one "\n", so `out` never passes `in`, and moving text forward never
    // overwrites characters not yet read.
    while (in < size) {
        if (nextLf >= 0 && nextLf < in)
            nextLf = all.indexOf(QLatin1Char('\n'), in);
        if (nextCr >= 0 && nextCr < in)
            nextCr = all.indexOf(QLatin1Char('\r'), in);
        qsizetype end = size;
        if (nextLf >= 0)
            end = nextLf;
        if (nextCr >= 0 && nextCr < end)
            end = nextCr;
        const qsizetype length = end - in;
        if (out != in)
            std::memmove(data + out, data + in, size_t(length) * sizeof(QChar));
        out += length;
        longest = std::max(longest, length);
        // When the text ends in a line end, the loop instead stops because in reaches size. The
        // start already appended then marks an empty last line.
        if (end == size)
            break;
        in = end + 1;
        // A CR directly followed by an LF counts as one line end, and a lone CR or LF also ends a
        // line. For example, "a\r\nb\rc" becomes "a\nb\nc" with starts {0, 2, 4}, and crlf is set
        // to true.
        if (data[end].unicode() == u'\r' && in < size && data[in].unicode() == u'\n') {
            sawCrLf = true;
            ++in;
        }
        data[out++] = QLatin1Char('\n');
        lines.m_starts.append(out);
    }
    // Drops the characters left behind by the shortening: in the example above, 6 characters
    // become 5.
    text.truncate(out);
    lines.m_text = std::move(text);
    lines.m_longest = longest;
    if (crlf)
        *crlf = sawCrLf;
    return lines;
}

void TextLines::index()
{
    m_starts.clear();
    m_starts.append(0);
    m_longest = 0;
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i].unicode() == u'\n') {
            m_longest = std::max(m_longest, i - start);
            start = i + 1;
            m_starts.append(start);
        }
    }
    m_longest = std::max(m_longest, size - start);
}

qsizetype TextLines::lineLength(int i) const
{
    const qsizetype end = i + 1 < m_starts.size() ? m_starts.at(i + 1) - 1 : m_text.size();
    return end - m_starts.at(i);
}

QStringView TextLines::line(int i) const
{
    return QStringView(m_text).mid(m_starts.at(i), lineLength(i));
}

int TextLines::lineOf(qsizetype pos) const
{
    auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), pos);
    return int(it - m_starts.cbegin()) - 1;
}

QList<int> TextLines::linesStartingWith(const QString &marker) const
{
    QList<int> lines;
    if (marker.isEmpty())
        return lines;
    if (marker.contains(QLatin1Char('\n'))) {
        // Cannot begin a single line.
        return lines;
    }
    // Compared in place: a marker without a line end that matches at a line's start lies
    // within that line.
    const QChar *data = m_text.constData();
    const qsizetype size = m_text.size();
    const qsizetype length = marker.size();
    const size_t bytes = size_t(length) * sizeof(QChar);
    for (int i = 0; i < lineCount(); ++i) {
        const qsizetype start = m_starts.at(i);
        // The length check keeps memcmp within the text. The comparison is exact, UTF-16 unit by
        // unit, so it is case-sensitive.
        if (size - start >= length && std::memcmp(data + start, marker.constData(), bytes) == 0)
            lines.append(i);
    }
    return lines;
}

void TextLines::remove(qsizetype pos, qsizetype length)
{
    m_text.remove(pos, length);
    // The whole text is indexed again after every removal, which takes one full pass per call.
    index();
}

} // namespace qv
