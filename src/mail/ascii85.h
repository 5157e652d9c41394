#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The text forms of stored passwords. Ascii85: four bytes, big-endian, as five base-85
// digits written from "!"; four zero bytes as "z"; a final group of n bytes as n + 1 digits.
QString Ascii85Encode(const QByteArray &bytes);
// Strict: any character outside "!".."u" and "z", a "z" inside a group, a group above
// 2^32 - 1 or a final group of one character gives false.
bool Ascii85Decode(const QString &text, QByteArray *bytes);

// Two upper-case hexadecimal digits per byte.
QString HexEncode(const QByteArray &bytes);
// False for an odd length or any character that is not a hexadecimal digit.
bool HexDecode(const QString &text, QByteArray *bytes);

} // namespace qv
