/*
 * Scores a password from 0 to 100: blanks are stripped, character classes counted in one pass, a
 * raw score built from additions and deductions, clamped to 0..500, and mapped through an
 * exponential curve so each added point gains less as the score grows. classOf decides the class
 * both for the counts and for the run check. repeatPenalty and sequenceCount supply the deductions
 * that need more than one pass over the text.
 */
#include "passwordquality.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

enum CharClass { ccUpper, ccLower, ccDigit, ccOther };

// Letters are tested by case, so a letter without case falls to ccOther and counts as a symbol.
CharClass classOf(QChar ch)
{
    if (ch.isUpper())
        return ccUpper;
    if (ch.isLower())
        return ccLower;
    if (ch.isDigit())
        return ccDigit;
    return ccOther;
}

// Each three-character window of `sequence` (the first `windows` of them) found forwards or
// backwards in `text` counts once.
int sequenceCount(const QString &text, const QString &sequence, int windows)
{
    int count = 0;
    // Each window costs once however often it occurs. Example: "abcd" matches the alphabet windows
    // "abc" and "bcd", so the count is 2.
    for (int s = 0; s < windows && s + 3 <= sequence.size(); ++s) {
        const QString forward = sequence.mid(s, 3);
        QString backward = forward;
        std::reverse(backward.begin(), backward.end());
        if (text.contains(forward) || text.contains(backward))
            ++count;
    }
    return count;
}

// For every character that occurs again elsewhere, n / distance is added for each other
// occurrence; after each such character the running total is divided by the number of
// characters not yet counted as repeated, rounded up (at 0 only rounded up).
double repeatPenalty(const QString &text)
{
    const qsizetype n = text.size();
    double total = 0;
    int repeated = 0;
    for (qsizetype a = 0; a < n; ++a) {
        bool found = false;
        for (qsizetype b = 0; b < n; ++b) {
            if (a != b && text.at(a) == text.at(b)) {
                found = true;
                // Close repeats cost more because the amount is n divided by the distance.
                total += qAbs(double(n) / double(b - a));
            }
        }
        if (found) {
            ++repeated;
            const qsizetype unique = n - repeated;
            // Example: "aab" (n 3) adds 3 for the first "a" and rounds 3/2 up to 2, then adds 3
            // for the second and divides by 1, giving 5.
            total = unique ? std::ceil(total / double(unique)) : std::ceil(total);
        }
    }
    return total;
}

} // namespace

int PasswordQuality(const QString &input)
{
    QString text;
    for (const QChar ch : input)
        if (!ch.isSpace())
            text.append(ch);
    // Length counts UTF-16 units after blanks are removed; an input of blanks only scores 0.
    const int n = int(text.size());
    if (n == 0)
        return 0;

    int upper = 0, lower = 0, digits = 0, others = 0, middle = 0;
    int consecutive = 0;
    for (int i = 0; i < n; ++i) {
        const CharClass cls = classOf(text.at(i));
        switch (cls) {
        case ccUpper:
            ++upper;
            break;
        case ccLower:
            ++lower;
            break;
        case ccDigit:
            ++digits;
            break;
        case ccOther:
            ++others;
            break;
        }
        // Digits and symbols count as middle characters when they are at neither end.
        if ((cls == ccDigit || cls == ccOther) && i > 0 && i < n - 1)
            ++middle;
        // Each adjacent pair of the same class costs 2 below, except pairs of symbols.
        if (i > 0 && cls != ccOther && classOf(text.at(i - 1)) == cls)
            ++consecutive;
    }

    double score = 4.0 * n;
    if (upper > 0 && upper < n)
        score += 2.0 * (n - upper);
    if (lower > 0 && lower < n)
        score += 2.0 * (n - lower);
    if (digits > 0 && digits < n)
        score += 4.0 * digits;
    score += 6.0 * others;
    if (digits < n)
        score += 2.0 * middle;
    // Counts length 8 or more plus each class present; the bonus applies only when at least four
    // of the five hold.
    const int requirements =
        int(n >= 8) + int(upper > 0) + int(lower > 0) + int(digits > 0) + int(others > 0);
    if (requirements > 3)
        score += 2.0 * requirements;

    // Letters only, or digits only, lose one point per character.
    if (upper + lower == n)
        score -= n;
    if (digits == n)
        score -= n;
    score -= repeatPenalty(text);
    score -= 2.0 * consecutive;
    const QString lowered = text.toLower();
    score -= 3.0 * sequenceCount(lowered, QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 24);
    score -= 3.0 * sequenceCount(lowered, QStringLiteral("0123456789"), 8);
    score -= 3.0 * sequenceCount(lowered, QStringLiteral("!@#$%^&+-/\\*=?()[]{}~"), 18);

    score = qBound(0.0, score, 500.0);
    // Score 100 gives round((1 - e^-1/0.993) * 100) = 63; score 500 gives 99; score 0 gives -1,
    // which is returned as 0.
    const long quality = std::lround((1.0 - std::exp(-score / 100.0) / 0.993) * 100.0);
    return quality < 0 ? 0 : int(quality);
}
