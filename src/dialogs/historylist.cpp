/*
 * Keeps recent texts newest first, capped at m_maxCount (never below 1), with no blank entries and
 * no duplicates compared case-insensitively. In an ini section the list is stored under numbered
 * keys built from the prefix and digit width. load orders entries by key number, then applies the
 * same rules as setItems; save rewrites only the numbered keys and leaves the section's other keys
 * alone.
 */
#include "historylist.h"

#include "foundation/unicodeinifile.h"

#include <QMap>

#include <algorithm>

namespace qv {

// A count below 1 becomes 1, and negative digits become 0, meaning no zero padding.
HistoryList::HistoryList(int maxCount, const QString &keyPrefix, int digits)
    : m_maxCount(std::max(1, maxCount)), m_prefix(keyPrefix), m_digits(std::max(0, digits))
{
}

void HistoryList::setItems(const QStringList &items)
{
    m_items.clear();
    for (const QString &item : items) {
        if (m_items.size() >= m_maxCount)
            break;
        // Earlier entries win and blank or duplicate ones do not count toward the cap; e.g. ["a",
        // "A", "b", "c"] with a maximum of 2 gives ["a", "b"].
        if (!item.trimmed().isEmpty() && indexOf(item) < 0)
            m_items.append(item);
    }
}

bool HistoryList::add(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    // Removing first moves an existing entry to the top in its new spelling; e.g. adding "Foo" to
    // ["a", "foo"] gives ["Foo", "a"].
    remove(text);
    m_items.prepend(text);
    while (m_items.size() > m_maxCount)
        m_items.removeLast();
    return true;
}

void HistoryList::remove(const QString &text)
{
    m_items.removeIf([&text](const QString &item) { return item.compare(text, Qt::CaseInsensitive) == 0; });
}

int HistoryList::indexOf(const QString &text) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void HistoryList::setMaxCount(int maxCount)
{
    m_maxCount = std::max(1, maxCount);
    while (m_items.size() > m_maxCount)
        m_items.removeLast();
}

QString HistoryList::key(int index) const
{
    // Example: prefix "Key" with 2 digits turns index 3 into "Key03"; with 0 digits it is "Key3".
    return m_prefix + QStringLiteral("%1").arg(index, m_digits, 10, QLatin1Char('0'));
}

int HistoryList::keyNumber(const QString &key) const
{
    // The prefix is matched ignoring case and must be followed by at least one character, all
    // ASCII digits; a number too large for int fails toInt and also gives -1.
    if (key.size() <= m_prefix.size() || !key.startsWith(m_prefix, Qt::CaseInsensitive))
        return -1;
    const QStringView digits = QStringView(key).mid(m_prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

void HistoryList::load(const TMemIniFile &ini, const QString &section)
{
    // QMap sorts by number, so gaps are skipped and Key10 follows Key2; when two keys share a
    // number, such as Key1 and Key01, the first one read wins.
    QMap<int, QString> numbered;
    for (const QString &k : ini.ReadSection(section)) {
        const int number = keyNumber(k);
        if (number >= 0 && !numbered.contains(number))
            numbered.insert(number, ini.ReadString(section, k, QString()));
    }
    setItems(numbered.values());
}

void HistoryList::save(TMemIniFile &ini, const QString &section) const
{
    // All old numbered keys are deleted first, so saving a shorter list leaves no stale entries
    // behind.
    for (const QString &k : ini.ReadSection(section)) {
        if (keyNumber(k) >= 0)
            ini.DeleteKey(section, k);
    }
    for (int i = 0; i < m_items.size(); ++i)
        ini.WriteString(section, key(i), m_items.at(i));
}

void HistoryList::loadFromFile(const QString &fileName, const QString &section)
{
    load(TUnicodeIniFile::CreateForRead(fileName), section);
}

void HistoryList::saveToFile(const QString &fileName, const QString &section) const
{
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    save(ini, section);
    ini.Save();
}

} // namespace qv
