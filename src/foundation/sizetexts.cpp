/*
 * Converts byte counts to short texts with a unit, and converts such texts back. FormatSize()
 * divides by 1000 or 1024 up to giga, picks the number of decimals by magnitude and swaps in the
 * given separator or the locale's. TryParseSize() removes the suffixes from the end, maps the
 * separator to "." and parses with the C locale. CompareSizeText() orders two texts by their
 * parsed values.
 */
#include "sizetexts.h"

#include <QLocale>

#include <cmath>

namespace qv {

namespace {

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    // In Qt 6 decimalPoint() returns a string; only its first character is used, with "." when it
    // is empty.
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

} // namespace

QString FormatSize(qint64 value, bool decimal, bool trim, QChar decimalSeparator)
{
    const double base = decimal ? 1000.0 : 1024.0;
    // Anything smaller than one unit, judged by absolute value, prints as whole bytes: 999 in
    // decimal mode gives "999 B".
    if (std::abs(static_cast<double>(value)) < base)
        return QString::number(value) + QStringLiteral(" B");
    static const char *const binaryUnits[] = {"KiB", "MiB", "GiB"};
    static const char *const decimalUnits[] = {"kB", "MB", "GB"};
    double x = static_cast<double>(value) / base;
    int index = 0;
    // Scaling stops at giga: 2^40 bytes in binary mode gives x = 1024 at index 2, so "1024.00
    // GiB".
    if (std::abs(x) >= base) {
        x /= base;
        index = 1;
        if (std::abs(x) >= base) {
            x /= base;
            index = 2;
        }
    }
    int decimals = 2;
    // Below giga, fewer decimals are shown as the number grows: 1.5 keeps 2, 15.5 keeps 1, 150
    // keeps 0; GB and GiB keep 2.
    if (index < 2)
        decimals = std::abs(x) < 10 ? 2 : (std::abs(x) < 100 ? 1 : 0);
    // With trim, a value closer to a whole number than the last shown digit drops all decimals:
    // 1025 bytes is 1.00098 KiB, giving "1 KiB", while 1536 bytes stays "1.50 KiB".
    if (trim && decimals > 0 && std::abs(x - std::round(x)) < (decimals == 1 ? 0.1 : 0.01))
        decimals = 0;
    QString number = QString::number(x, 'f', decimals);
    const QChar sep = decimalSeparator.isNull() ? localeDecimalPoint() : decimalSeparator;
    number.replace(QLatin1Char('.'), sep);
    return number + QLatin1Char(' ') + QLatin1String(decimal ? decimalUnits[index] : binaryUnits[index]);
}

bool TryParseSize(const QString &text, qint64 &value, QChar decimalSeparator)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("0");
    // Suffixes come off from the end inward, case-insensitively: "1.5 GiB" becomes "1.5 Gi", then
    // "1.5 G", then "1.5" with factor 1024^3. A bare "5i" leaves "5" with factor 1.
    if (s.endsWith(QLatin1Char('B'), Qt::CaseInsensitive))
        s = s.chopped(1).trimmed();
    double base = 1000.0;
    if (s.endsWith(QLatin1Char('i'), Qt::CaseInsensitive)) {
        base = 1024.0;
        s = s.chopped(1);
    }
    double factor = 1.0;
    if (!s.isEmpty()) {
        // indexOf() gives -1 for a letter that is no prefix, so power is 0 there; toUpper() lets
        // "k" count as "K".
        const int power = QStringLiteral("KMGT").indexOf(s.back().toUpper()) + 1;
        if (power > 0) {
            factor = std::pow(base, power);
            s = s.chopped(1).trimmed();
        } else if (!s.back().isDigit()) {
            return false;
        }
    }
    if (s.isEmpty())
        return false;
    const QChar sep = decimalSeparator.isNull() ? localeDecimalPoint() : decimalSeparator;
    // A "," separator becomes "." for the C locale: "1,5 K" becomes "1.5" times 1000, giving 1500.
    if (sep != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.')))
            return false; // with another separator a dot is no decimal point
        s.replace(sep, QLatin1Char('.'));
    }
    QLocale c = QLocale::c();
    // With "." as the separator, this makes "1,000" fail instead of reading as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(s, &ok);
    if (!ok || number < 0 || !std::isfinite(number))
        return false;
    const double result = std::round(number * factor);
    // The bound lies below the qint64 maximum of about 9.22e18, so the cast that follows cannot
    // overflow.
    if (result >= 9.2e18)
        return false;
    value = static_cast<qint64>(result);
    return true;
}

int CompareSizeText(const QString &a, const QString &b)
{
    qint64 va = 0;
    qint64 vb = 0;
    if (!TryParseSize(a, va))
        va = 0;
    if (!TryParseSize(b, vb))
        vb = 0;
    // Texts that do not parse count as 0, so they compare equal to "0" and to an empty text.
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

} // namespace qv
