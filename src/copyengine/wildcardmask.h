#pragma once

#include <QStringView>

#include <vector>

// One file-name mask ("*" any run, "?" any one character, "[a-z]" and "[!a-z]" sets),
// compiled once and matched without regard to letter case. Matching works on the
// UTF-16 text as it stands and allocates nothing, since watchers test every changed name.
class WildcardMask {
public:
    WildcardMask() = default; // the empty mask: matches only the empty text
    explicit WildcardMask(QStringView mask);

    // False when the mask does not parse (an unterminated or empty set); such a mask
    // matches nothing.
    bool isValid() const { return m_valid; }

    // `appendDot`: match as if the text ended in one more ".".
    bool matches(QStringView text, bool appendDot = false) const;

private:
    enum Kind : unsigned char { Literal, AnyOne, AnyRun, Set };
    struct Token {
        Kind kind;
        char16_t ch;       // Literal: the case-folded character
        unsigned setIndex; // Set: index into m_sets
    };
    struct Range {
        char16_t first;
        char16_t last;
    };
    struct CharSet {
        bool negated = false;
        std::vector<Range> ranges;
        bool contains(char16_t c) const;
    };

    bool tokenMatches(const Token &token, char16_t c) const;

    std::vector<Token> m_tokens;
    std::vector<CharSet> m_sets;
    qsizetype m_firstStar = -1; // token indices of the first and last "*", -1 without
    qsizetype m_lastStar = -1;
    bool m_valid = true;
};
