#include "textfilter.h"

#include "foundation/translate.h"

#include <QStringList>

namespace {

// Functions, not globals: filters may be created by other files' static objects.
QString maskAll()
{
    return QStringLiteral("*");
}

QString expressionAll()
{
    return QStringLiteral(".");
}

bool hasExtension(QStringView name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == u'.')
            return true;
        if (name[i] == u'/')
            return false;
    }
    return false;
}

} // namespace

TTextFilter::TTextFilter(bool AIsFileFilter, bool AIgnoreCase)
    : FIsFileFilter(AIsFileFilter), m_ignoreCase(AIgnoreCase)
{
    Reset();
}

void TTextFilter::Reset()
{
    FRegExp = false;
    FMode = fmOff;
    FMask = maskAll();
    compileMasks();
    // A filter switched to regular without a text of its own matches everything.
    m_expression = expressionAll();
    m_regex.compile(m_expression, m_ignoreCase);
}

void TTextFilter::Assign(const TTextFilter &AFilter)
{
    FRegExp = AFilter.FRegExp;
    FMode = AFilter.FMode;
    FSep = AFilter.FSep;
    FMask = AFilter.FMask;
    compileMasks();
    // The expression goes along too: a regular copy must not keep an unrelated old one.
    if (m_ignoreCase == AFilter.m_ignoreCase) {
        m_expression = AFilter.m_expression;
        m_regex = AFilter.m_regex;
    } else if (m_regex.compile(AFilter.m_expression, m_ignoreCase)) {
        m_expression = AFilter.m_expression;
    }
}

QString TTextFilter::MatchAll() const
{
    return FRegExp ? expressionAll() : maskAll();
}

QString TTextFilter::Filter() const
{
    return FRegExp ? m_expression : FMask;
}

void TTextFilter::SetFilter(const QString &AFilter)
{
    if (FRegExp) {
        const QString expression = AFilter.isEmpty() ? expressionAll() : AFilter;
        if (!m_regex.compile(expression, m_ignoreCase)) {
            m_expression = expressionAll();
            m_regex.compile(m_expression, m_ignoreCase);
            throw EFilterError(_("Illegal regular expression!"));
        }
        m_expression = expression;
        return;
    }

    if (AFilter.isEmpty()) {
        FMask = maskAll();
    } else if (FIsFileFilter) {
        // The leading "+" belongs to the list, not to its first item.
        const bool andOp = AFilter.startsWith(QLatin1Char('+'));
        QStringList items = AFilter.mid(andOp ? 1 : 0).split(FSep);
        for (QString &item : items) {
            if (!item.isEmpty() && !hasExtension(item))
                item += QStringLiteral(".*");
        }
        FMask = (andOp ? QStringLiteral("+") : QString()) + items.join(FSep);
    } else {
        FMask = AFilter;
    }
    compileMasks();
    for (const Item &item : m_items) {
        if (!item.mask.isValid()) {
            FMask = maskAll();
            compileMasks();
            throw EFilterError(_("Illegal mask!"));
        }
    }
}

bool TTextFilter::IsMatchAll() const
{
    if (FRegExp)
        return m_expression == expressionAll();
    if (FMask == maskAll() || (FIsFileFilter && FMask == QLatin1String("*.*")))
        return true;
    return m_items.empty();
}

TFilterMode TTextFilter::ModeFromInt(int AValue)
{
    return AValue == fmInclude ? fmInclude : AValue == fmExclude ? fmExclude : fmOff;
}

void TTextFilter::SetSeparator(QChar ASep)
{
    FSep = ASep;
    compileMasks();
}

void TTextFilter::compileMasks()
{
    m_items.clear();
    m_dotRule = false;
    QStringView list(FMask);
    m_and = list.startsWith(QLatin1Char('+'));
    if (m_and)
        list = list.mid(1);
    for (QStringView text : list.split(FSep)) {
        if (text.isEmpty())
            continue;
        Item item;
        item.negated = text.startsWith(QLatin1Char('!'));
        if (item.negated)
            text = text.mid(1);
        // "*." selects names without extension; in a file filter "x.*" also covers "x",
        // so that the list "*" (stored as "*.*") really selects every file.
        item.dotRule =
            FIsFileFilter && (text.endsWith(QLatin1Char('.')) || text.endsWith(QStringLiteral(".*")));
        item.mask = WildcardMask(text);
        m_dotRule = m_dotRule || item.dotRule;
        m_items.push_back(std::move(item));
    }
}

bool TTextFilter::matchesMasks(QStringView text) const
{
    // Only non-empty items take part; a list without any selects everything.
    if (m_items.empty())
        return true;
    const bool appendDot = m_dotRule && !hasExtension(text);
    for (const Item &item : m_items) {
        const bool verdict = item.mask.matches(text, item.dotRule && appendDot) != item.negated;
        if (verdict != m_and)
            return verdict; // first miss under AND, first hit under OR
    }
    return m_and;
}

bool TTextFilter::MatchesFilter(QStringView AText) const
{
    if (FMode == fmOff)
        return true;
    const bool matched = FRegExp ? m_regex.find(AText) : matchesMasks(AText);
    return FMode == fmExclude ? !matched : matched;
}
