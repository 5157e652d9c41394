#pragma once

#include <QChar>
#include <QString>

// Number texts for lists, logs and numbered settings keys.
namespace qv {

// At least `digits` digits, zero-padded ("Dir007"); a minus sign goes before the zeros.
QString ZeroPad(qint64 value, int digits);
// digits > 0: right-aligned in that width; digits < 0: in width -digits with the
// locale's thousands separator; 0: the plain number.
QString IntToGrouped(qint64 value, int digits);
// Upper-case hexadecimal with at least `digits` digits, a blank every four digits.
QString IntToHexGrouped(quint64 value, int digits);
QString IntToOctal(quint64 value, int digits);
QString IntToBinary(quint64 value, int digits);
// Inserts `ch` every `n` characters, counted from the right ("1234567" -> "1.234.567").
QString InsertEvery(const QString &text, int n, QChar ch);
QString RemoveBlanks(const QString &text);
QString PadLeft(const QString &text, QChar ch, int width);
// Optional "-", optional "$", blanks ignored, then hexadecimal digits.
bool TryHexToInt(const QString &text, qint64 &value);

} // namespace qv
