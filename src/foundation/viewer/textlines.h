#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

// A text as one string with "\n" between its lines, plus where every line starts: built in
// one pass even for a log of hundreds of thousands of lines, and any line is at hand at once.
class TextLines {
public:
    TextLines(); // one empty line
    // `text` has "\n" between lines.
    explicit TextLines(QString text);
    // Decoded file text with any line ends (CR LF, LF, a lone CR) becomes "\n"-separated;
    // `crlf` tells whether the text held a CR LF.
    static TextLines fromFileText(QString text, bool *crlf = nullptr);

    int lineCount() const { return int(m_starts.size()); }
    // The line without its line end; `i` must be valid.
    QStringView line(int i) const;
    qsizetype lineStart(int i) const { return m_starts.at(i); }
    qsizetype lineLength(int i) const;
    // The line holding the character at `pos` (a line end belongs to the line it ends).
    int lineOf(qsizetype pos) const;
    const QString &text() const { return m_text; }
    // Characters of the longest line.
    qsizetype longestLine() const { return m_longest; }
    // 0-based numbers of the lines that begin with `marker`; none for an empty marker.
    QList<int> linesStartingWith(const QString &marker) const;
    // Removes `length` characters at `pos` and finds the lines again.
    void remove(qsizetype pos, qsizetype length);

private:
    void index();

    QString m_text;
    QList<qsizetype> m_starts;
    qsizetype m_longest = 0;
};

} // namespace qv
