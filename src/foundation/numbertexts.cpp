/*
 * Formats integers as zero-padded, space-aligned, grouped, hexadecimal, octal or binary text, and
 * parses hexadecimal text back. PadLeft and InsertEvery are the shared building blocks: each
 * formatter first renders the digits, then pads and/or groups them. TryHexToInt strips blanks with
 * RemoveBlanks before checking and converting the digits.
 */
#include "numbertexts.h"

#include <QLocale>

namespace qv {

QString ZeroPad(qint64 value, int digits)
{
    // The magnitude is taken through quint64 so that the smallest qint64 does not overflow when
    // negated. Only the digits are padded, so ZeroPad(-7, 3) gives "-007".
    const QString number = QString::number(value < 0 ? -static_cast<quint64>(value) : value);
    return (value < 0 ? QStringLiteral("-") : QString()) + PadLeft(number, QLatin1Char('0'), digits);
}

QString IntToGrouped(qint64 value, int digits)
{
    if (digits == 0)
        return QString::number(value);
    if (digits > 0)
        return PadLeft(QString::number(value), QLatin1Char(' '), digits);
    const QString sep = QLocale().groupSeparator();
    // The sign is added after grouping so it never counts toward a group of three. With a comma
    // separator, IntToGrouped(-1234567, -12) gives "1,234,567", then "-1,234,567", then two
    // leading blanks to reach width 12.
    QString number = QString::number(value < 0 ? -static_cast<quint64>(value) : value);
    // A separator of more than one UTF-16 unit does not occur in practice; take its first.
    number = InsertEvery(number, 3, sep.isEmpty() ? QLatin1Char(',') : sep.at(0));
    if (value < 0)
        number.prepend(QLatin1Char('-'));
    return PadLeft(number, QLatin1Char(' '), -digits);
}

QString IntToHexGrouped(quint64 value, int digits)
{
    // The zeros are added before grouping, so groups are counted over the padded digits: 0x1ABCD
    // with 8 digits gives "0001ABCD", then "0001 ABCD".
    return InsertEvery(PadLeft(QString::number(value, 16).toUpper(), QLatin1Char('0'), digits), 4,
                       QLatin1Char(' '));
}

QString IntToOctal(quint64 value, int digits)
{
    return PadLeft(QString::number(value, 8), QLatin1Char('0'), digits);
}

QString IntToBinary(quint64 value, int digits)
{
    return PadLeft(QString::number(value, 2), QLatin1Char('0'), digits);
}

QString InsertEvery(const QString &text, int n, QChar ch)
{
    if (n <= 0)
        return text;
    QString result = text;
    // Inserting from the right leaves the positions still to visit unshifted: for "1234567" with
    // n=3, i=4 gives "1234,567" and then i=1 gives "1,234,567". Because i must stay above 0, no
    // character is ever put in front, and a text of n characters or fewer is unchanged.
    for (qsizetype i = result.length() - n; i > 0; i -= n)
        result.insert(i, ch);
    return result;
}

QString RemoveBlanks(const QString &text)
{
    QString result;
    result.reserve(text.length());
    for (const QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

QString PadLeft(const QString &text, QChar ch, int width)
{
    // A zero or negative width, or one not above the length, returns the text unchanged.
    if (text.length() >= width)
        return text;
    return QString(width - text.length(), ch) + text;
}

bool TryHexToInt(const QString &text, qint64 &value)
{
    QString s = RemoveBlanks(text);
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    }
    if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    // Rejects "", "-", "$" and "-$", which have no digits left.
    if (s.isEmpty())
        return false;
    // Only hexadecimal digits may remain, so a second sign or any other character fails here
    // rather than reaching toLongLong.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 16);
    // Fails when the digits exceed the qint64 range, for example more than 16 digits.
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace qv
