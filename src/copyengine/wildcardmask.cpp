#include "wildcardmask.h"

#include <QChar>

namespace {

char16_t fold(char16_t c)
{
    // Names are mostly ASCII; the Unicode table lookup is a library call per character.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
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
    for (qsizetype i = 0; i < qsizetype(m_tokens.size()); ++i) {
        if (m_tokens[i].kind == AnyRun) {
            if (m_firstStar < 0)
                m_firstStar = i;
            m_lastStar = i;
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

    // What stands before the first "*" and after the last one has a fixed place at the
    // start and the end of the text: "*.jpg" compares four characters, whatever the name.
    const qsizetype head = m_firstStar < 0 ? m : m_firstStar;
    const qsizetype tail = m_firstStar < 0 ? 0 : m - 1 - m_lastStar;
    if (m_firstStar < 0 ? n != m : n < head + tail)
        return false;
    for (qsizetype i = 0; i < head; ++i) {
        if (!tokenMatches(m_tokens[i], at(i)))
            return false;
    }
    for (qsizetype i = 0; i < tail; ++i) {
        if (!tokenMatches(m_tokens[m - tail + i], at(n - tail + i)))
            return false;
    }
    if (m_firstStar < 0)
        return true;

    // The middle, from the first "*" up to and including the last: a greedy scan with one
    // back-tracking point, since each "*" only ever needs the latest one.
    const qsizetype pe = m_lastStar + 1;
    const qsizetype te = n - tail;
    // A literal after "*" can only start where the text has that character: jump there.
    const auto skipToLiteral = [&](qsizetype p, qsizetype t) {
        if (p < pe && m_tokens[p].kind == Literal) {
            while (t < te && fold(at(t)) != m_tokens[p].ch)
                ++t;
        }
        return t;
    };
    qsizetype t = head, p = m_firstStar, starP = -1, starT = 0;
    while (t < te) {
        if (p < pe && m_tokens[p].kind == AnyRun) {
            starP = p++;
            starT = t = skipToLiteral(p, t);
        } else if (p < pe && tokenMatches(m_tokens[p], at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            starT = t = skipToLiteral(p, starT + 1);
        } else {
            return false;
        }
    }
    while (p < pe && m_tokens[p].kind == AnyRun)
        ++p;
    return p == pe;
}
