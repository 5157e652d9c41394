#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The "ANSI code page" of files without a byte-order mark is Windows-1252 on every
// machine, so files written on Windows read the same here regardless of the locale.
QString AnsiToString(const QByteArray &bytes);

// Characters outside Windows-1252 become "?".
QByteArray StringToAnsi(const QString &text);

} // namespace qv
