#include "wildcardmask.h"

#include <QChar>

namespace {

char16_t fold(char16_t c)
{
    return QChar::toCaseFolded(c);
}

} // namespace

WildcardMask::WildcardMask(QStringView mask)
{
    const qsizetype n = mask.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = mask[i].unicode();
        if (c == u'*') {
            if (m_tokens.empty() || m_tokens.back().kind != AnyRun)
                m_tokens.push_back({AnyRun, 0, 0});
        } else if (c == u'?') {
            m_tokens.push_back({AnyOne, 0, 0});
        } else if (c == u'[') {
            CharSet set;
            qsizetype j = i + 1;
            if (j < n && mask[j] == u'!') {
                set.negated = true;
                ++j;
            }
            bool closed = false;
            while (j < n) {
                const char16_t first = mask[j].unicode();
                if (first == u']') {
                    closed = true;
                    break;
                }
                // "a-z" is a range; a "-" before the closing bracket is itself a member.
                if (j + 2 < n && mask[j + 1] == u'-' && mask[j + 2] != u']') {
                    set.ranges.push_back({first, mask[j + 2].unicode()});
                    j += 3;
                } else {
                    set.ranges.push_back({first, first});
                    ++j;
                }
            }
            if (!closed || set.ranges.empty()) {
                m_valid = false;
                m_tokens.clear();
                m_sets.clear();
                return;
            }
            m_tokens.push_back({Set, 0, unsigned(m_sets.size())});
            m_sets.push_back(std::move(set));
            i = j;
        } else {
            m_tokens.push_back({Literal, fold(c), 0});
        }
    }
}

bool WildcardMask::CharSet::contains(char16_t c) const
{
    // Letters compare without case: try the character as typed and in both cases.
    const char16_t lower = QChar::toLower(c);
    const char16_t upper = QChar::toUpper(c);
    bool found = false;
    for (const Range &r : ranges) {
        if ((c >= r.first && c <= r.last) || (lower >= r.first && lower <= r.last) ||
            (upper >= r.first && upper <= r.last)) {
            found = true;
            break;
        }
    }
    return found != negated;
}

bool WildcardMask::tokenMatches(const Token &token, char16_t c) const
{
    switch (token.kind) {
    case Literal:
        return token.ch == fold(c);
    case AnyOne:
        return true;
    case Set:
        return m_sets[token.setIndex].contains(c);
    case AnyRun:
        break;
    }
    return false;
}

bool WildcardMask::matches(QStringView text, bool appendDot) const
{
    if (!m_valid)
        return false;
    const qsizetype n = text.size() + (appendDot ? 1 : 0);
    const auto at = [&](qsizetype i) { return i < text.size() ? text[i].unicode() : u'.'; };
    const qsizetype m = qsizetype(m_tokens.size());
    // Greedy scan with one back-tracking point: each "*" only ever needs the latest one,
    // which keeps the worst case at length of text times length of mask.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < n) {
        if (p < m && m_tokens[p].kind == AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < m && tokenMatches(m_tokens[p], at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && m_tokens[p].kind == AnyRun)
        ++p;
    return p == m;
}
