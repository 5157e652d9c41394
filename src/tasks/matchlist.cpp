/*
 * Keeps a sorted list of distinct strings under the comparison m_cs, so Add, IndexOf and Remove
 * all rest on one binary search.
 */
#include "matchlist.h"

// Returns the first index whose item is not less than text, or size() when every item is smaller.
int TMatchList::lowerBound(const QString &text) const
{
    int lo = 0;
    int hi = int(m_items.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(m_items.at(mid), text, m_cs) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool TMatchList::Add(const QString &text)
{
    const int pos = lowerBound(text);
    // Duplicates under m_cs are refused, so the list stays strictly sorted.
    if (pos < m_items.size() && QString::compare(m_items.at(pos), text, m_cs) == 0)
        return false;
    m_items.insert(pos, text);
    return true;
}

int TMatchList::IndexOf(const QString &text) const
{
    const int pos = lowerBound(text);
    if (pos < m_items.size() && QString::compare(m_items.at(pos), text, m_cs) == 0)
        return pos;
    return -1;
}

bool TMatchList::Remove(const QString &text)
{
    const int pos = IndexOf(text);
    if (pos < 0)
        return false;
    m_items.removeAt(pos);
    return true;
}

void TMatchList::SetCommaText(const QString &text)
{
    m_items.clear();
    // Blank and whitespace-only parts are skipped: " a, ,b" gives the items a and b.
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            Add(item);
    }
}
