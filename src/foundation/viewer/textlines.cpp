#include "textlines.h"

#include <algorithm>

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
    // One pass over the characters, compacting in place: a log of 50 MB must not be
    // copied or shifted once per line end.
    TextLines lines;
    lines.m_starts.clear();
    lines.m_starts.reserve(text.size() / 48 + 16);
    lines.m_starts.append(0);
    bool sawCrLf = false;
    qsizetype longest = 0;
    const qsizetype size = text.size();
    QChar *data = text.data();
    qsizetype out = 0;
    qsizetype lineStart = 0;
    for (qsizetype in = 0; in < size; ++in) {
        const char16_t c = data[in].unicode();
        if (c != u'\n' && c != u'\r') {
            data[out++] = data[in];
            continue;
        }
        if (c == u'\r' && in + 1 < size && data[in + 1].unicode() == u'\n') {
            sawCrLf = true;
            ++in;
        }
        longest = std::max(longest, out - lineStart);
        data[out++] = QLatin1Char('\n');
        lineStart = out;
        lines.m_starts.append(out);
    }
    longest = std::max(longest, out - lineStart);
    text.truncate(out);
    text.squeeze();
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
    for (int i = 0; i < lineCount(); ++i)
        if (line(i).startsWith(marker))
            lines.append(i);
    return lines;
}

void TextLines::remove(qsizetype pos, qsizetype length)
{
    m_text.remove(pos, length);
    index();
}

} // namespace qv
