#pragma once

#include <QChar>
#include <QString>

// Size texts: "1.50 KiB", "100 kB", and parsing them back.
namespace qv {

// Binary (KiB, MiB, GiB) or, with `decimal`, decimal units (kB, MB, GB); `trim`
// drops decimals that would only show zeros. A null `decimalSeparator` means the
// locale's.
QString FormatSize(qint64 value, bool decimal = false, bool trim = false, QChar decimalSeparator = QChar());

// "1.5 GiB", "100 kB", "2T", "512": a number, optionally a blank, then K, M, G or T
// with an optional "i" (base 1024 instead of 1000) and an optional "B". Empty means 0.
bool TryParseSize(const QString &text, qint64 &value, QChar decimalSeparator = QChar());

// Orders two size texts by their value (texts that do not parse count as 0).
int CompareSizeText(const QString &a, const QString &b);

} // namespace qv
