#pragma once

#include <QString>
#include <QStringList>

// A sorted string list that drops duplicates silently, comparing without regard to letter
// case unless told otherwise: the extension lists, and (case-sensitive) pending files.
class TMatchList {
public:
    TMatchList() = default;
    // Lists of file names are compared exactly: on Linux "a.txt" and "A.txt" are two files.
    explicit TMatchList(Qt::CaseSensitivity cs) : m_cs(cs) {}

    // Adds the text unless an entry equal to it (ignoring case, by default) exists; true when added.
    bool Add(const QString &text);
    int IndexOf(const QString &text) const;
    bool Contains(const QString &text) const { return IndexOf(text) >= 0; }
    // Removes the entry equal to the text; true when one was removed.
    bool Remove(const QString &text);
    void Delete(int index) { m_items.removeAt(index); }
    void Clear() { m_items.clear(); }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QString &at(int index) const { return m_items.at(index); }
    const QStringList &Items() const { return m_items; }

    // Comma-separated text; setting it splits at "," and adds every non-empty trimmed item.
    QString CommaText() const { return m_items.join(QLatin1Char(',')); }
    void SetCommaText(const QString &text);

private:
    // Position of the first entry not less than `text`.
    int lowerBound(const QString &text) const;

    QStringList m_items;
    Qt::CaseSensitivity m_cs = Qt::CaseInsensitive;
};
